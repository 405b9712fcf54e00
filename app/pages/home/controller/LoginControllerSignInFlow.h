#pragma once
// The home controller's start-up view of the sign-in flow, carried out by the sign-in
// controller and the dialog launcher: the automatic sign-in with a stored session, or the
// signed-out state with the login dialog.
#include "common/ObjectRegistry.h"
#include "pages/home/controller/HomeSignInFlow.h"

namespace app {

class LoginControllerSignInFlow : public HomeSignInFlow {
 public:
  explicit LoginControllerSignInFlow(ObjectRegistry& registry) : registry_(registry) {}

  void signInAgain(const LoginModel& stored, const std::string& email, const std::string& password) override;
  void showSignedOut() override;

 private:
  ObjectRegistry& registry_;
};

}  // namespace app
