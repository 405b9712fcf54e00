#pragma once
// The two confirmations of a change, 392 wide, each with "Cancel", "Confirm" (160 by 36) and a
// close icon that, like Cancel, closes that dialog only. LongChangeIpPreTipAlert states the
// service's rule (one change, within ten minutes); its Confirm opens LongChangeIpTipAlert,
// which names the new IP and whose Confirm sends the change. Once the service has answered,
// it and the candidate list close; after a change that went through, the port that relayed
// the old IP is freed in the engine and the used list reloads; a refusal frees nothing.
#include <QFrame>
#include <QPushButton>

#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/longProxy/LongChangeIpChoice.h"

namespace app {

class LongChangeIpAlert : public QFrame {
 public:
  static constexpr int kWidth = 392;
  static constexpr QSize kButtonSize{160, 36};

  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* closeIcon() const { return close_; }
  const LongChangeIpChoice& choice() const { return choice_; }

 protected:
  // newIp: the IP in large type under the text, when given.
  LongChangeIpAlert(const HomeViewContext& context, const LongChangeIpChoice& choice, const char* titleKey,
                    const char* textKey, bool newIp, QWidget* parent);
  virtual void confirmed() = 0;

  HomeViewContext context_;
  LongChangeIpChoice choice_;

 private:
  QPushButton* cancel_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* close_ = nullptr;
};

class LongChangeIpPreTipAlert : public LongChangeIpAlert {
 public:
  LongChangeIpPreTipAlert(const HomeViewContext& context, const LongChangeIpChoice& choice, QWidget* parent = nullptr);

 private:
  void confirmed() override;
};

class LongChangeIpTipAlert : public LongChangeIpAlert {
 public:
  LongChangeIpTipAlert(const HomeViewContext& context, const LongChangeIpChoice& choice, QWidget* parent = nullptr);

 private:
  void confirmed() override;
};

}  // namespace app
