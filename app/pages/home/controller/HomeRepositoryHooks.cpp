/*
 * Passes the repository's side effects on to the home page, alert and sign-in objects. Each hook
 * looks its target up and holds the returned shared pointer until its call is done, so the object
 * cannot go away halfway. When the lookup gives null the hook does nothing, which makes a reply
 * harmless when its page is absent.
 */
#include "pages/home/controller/HomeRepositoryHooks.h"

#include "pages/home/controller/HomePageController.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"

namespace app {

std::shared_ptr<HomePageController> HomeRepositoryHooks::home() { return registry_.find<HomePageController>(); }
std::shared_ptr<AlertViewModel> HomeRepositoryHooks::alerts() { return registry_.find<AlertViewModel>(); }

void HomeRepositoryHooks::setLineListLoading(bool loading) {
  if (const auto h = home()) h->isLineListLoading.set(loading);
}

void HomeRepositoryHooks::clearLineList() {
  if (const auto h = home()) h->lineList.set({});
}

void HomeRepositoryHooks::setTodayListLoading(bool loading) {
  if (const auto h = home()) h->isTodayListLoading.set(loading);
}

void HomeRepositoryHooks::clearTodayList() {
  if (const auto h = home()) {
    // The observable list and the plain allTodayList are emptied together; clearing just one would
    // leave old rows in the controller.
    h->todayList.set({});
    h->allTodayList.clear();
  }
}

void HomeRepositoryHooks::setFavoriteListLoading(bool loading) {
  if (const auto h = home()) h->isFavoriteListLoading.set(loading);
}

void HomeRepositoryHooks::clearFavoriteList() {
  if (const auto h = home()) {
    // As with today's list, both copies of the favorites have to go in the same step.
    h->favoriteList.set({});
    h->allFavoriteList.clear();
  }
}

// The login reply closes the login dialog itself, not whatever dialog happens to be on top.
void HomeRepositoryHooks::closeDialog() {
  if (const auto a = alerts()) a->closeLoginPage();
}

void HomeRepositoryHooks::resetSignedInState() {
  if (const auto login = registry_.find<LoginPageController>()) login->resetSignedInState();
}

void HomeRepositoryHooks::showGoogleAuthenticatorPage(const std::string& email, const LoginModel& model,
                                                      LoginCallback callback) {
  // The callback is moved on only when an alert object exists. Without one it is destroyed
  // uncalled, so the caller gets no answer.
  if (const auto a = alerts()) a->showGoogleAuthenticatorPage(email, model, std::move(callback));
}

void HomeRepositoryHooks::showMailboxAuthenticatorPage(const std::string& email, const LoginModel& model,
                                                       LoginCallback callback) {
  if (const auto a = alerts()) a->showMailboxAuthenticatorPage(email, model, std::move(callback));
}

void HomeRepositoryHooks::showGoogleAuthenticatorReminderAlert() {
  if (const auto a = alerts()) a->showGoogleAuthenticatorReminderAlert();
}

}  // namespace app
