#pragma once
// What a start that fails shows beside its line on standard error: a user who started the
// application from the menu has no terminal to read it on.
#include <QMessageBox>

#include <memory>

#include "common/AppStartup.h"

namespace host {

// An error box with the title and the reason in the start language, not yet shown; its text
// can be selected, so a path or an address in it can be copied.
std::unique_ptr<QMessageBox> startFailureDialog(const app::StartupError& error);

}  // namespace host
