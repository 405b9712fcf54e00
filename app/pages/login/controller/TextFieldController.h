#pragma once
// The text of one input field, kept by its controller so that it outlives the dialog showing it.
#include <QString>

#include "common/Observable.h"

namespace app {

using TextFieldController = Observable<QString>;

}  // namespace app
