#pragma once
// What the sign-in flow needs of the home controller. The home controller implements it and
// registers itself under this type; tests register a recording double instead.
namespace app {

class HomeSessionHooks {
 public:
  virtual ~HomeSessionHooks() = default;

  virtual void importantNoticeShow() = 0;
  virtual void updateUserData() = 0;
  virtual void startProxy() = 0;   // "start" to the engine
  virtual void freeAllPort() = 0;  // not awaited by the caller

  virtual bool isProxyStarted() const = 0;
  virtual void setTransferTipShown(bool shown) = 0;
  virtual void setIpsNumber(int ipsNumber) = 0;
};

}  // namespace app
