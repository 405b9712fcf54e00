/*
 * Builds the box from the error's display texts; the caller owns it and decides when to show it.
 */
#include "StartFailureDialog.h"

namespace host {

std::unique_ptr<QMessageBox> startFailureDialog(const app::StartupError& error) {
  auto dialog = std::make_unique<QMessageBox>(QMessageBox::Critical, error.shownTitle, error.shownReason, QMessageBox::Ok);
  dialog->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return dialog;
}

}  // namespace host
