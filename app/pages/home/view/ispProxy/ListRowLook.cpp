/*
 * Turns a row's two flags into a colour, offline outranking bound.
 */
#include "pages/home/view/ispProxy/ListRowLook.h"

namespace app::ListRowLook {

QColor rowColour(bool online, bool bound) { return QColor(!online ? kOffline : bound ? kAccent : kNormal); }

}  // namespace app::ListRowLook
