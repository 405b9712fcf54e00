#pragma once
// What a customer would call broken in the texts of a shown screen: a character with no glyph,
// a one-line text cut short (an elided one too, where even its cut text does not fit), a
// wrapped text or a text box that lost a line, a text running out of its container or past
// the window's edge, two laid-out widgets over each other, a table cell cut with no tool tip
// to read it whole, a column title cut at all, a header section, a field's text or hint, a
// drop-down field's value (also one just chosen, with the focus still in the field) and a
// drop-down box's text cut inside their widgets, a link broken into lines inside a parameter,
// a text that trails off mid-phrase, a button's text flush against its box, and a text shrunk
// below the smallest type the screens use. Only what is on the screen counts: hidden widgets
// and rows scrolled away do not, nor a button under another widget.
#include <QWidget>

#include <string>
#include <vector>

namespace app::testing {

class ShownTextCheck {
 public:
  // The smallest type the screens set; anything smaller was shrunk to fit.
  static constexpr double kSmallestPoints = 8.0;

  // One line per fault, naming the screen, the text and what is wrong with it. tops: the
  // window and the pop-up windows over it.
  static std::vector<std::string> faultsIn(const std::string& screen, const std::vector<QWidget*>& tops);
};

}  // namespace app::testing
