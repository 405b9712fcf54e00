#pragma once
// What the home controller's start-up needs of the sign-in flow: the automatic sign-in with a
// stored session, and the signed-out state with the login dialog. The sign-in controller and
// the dialog launcher implement it; tests register a double.
#include <string>

#include "pages/login/model/LoginModel.h"

namespace app {

class HomeSignInFlow {
 public:
  virtual ~HomeSignInFlow() = default;
  // The stored model becomes the signed-in state and a login with these texts is started.
  virtual void signInAgain(const LoginModel& stored, const std::string& email, const std::string& password) = 0;
  // Nothing stored: the sign-in flag off and the login dialog.
  virtual void showSignedOut() = 0;
};

}  // namespace app
