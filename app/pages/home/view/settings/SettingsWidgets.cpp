/*
 * Builds the small widgets of the settings panes on top of the shared imageLabel and textLabel
 * helpers, so that sizes and colours come from HomeStyle and SettingsStyle. The widgets come back
 * without a parent: the caller puts them into a layout or otherwise takes ownership.
 */
#include "pages/home/view/settings/SettingsWidgets.h"

#include <QHBoxLayout>

#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

QWidget* settingsSectionHeader(const QString& title) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(imageLabel(QStringLiteral("images/setting_marker.png")));
  row->addWidget(textLabel(title, 13, HomeStyle::kText, true));
  // The stretch takes the spare width and keeps marker and title together at the left.
  row->addStretch(1);
  return header;
}

QLabel* settingsNote(const QString& text) {
  auto* note = textLabel(text, 10, HomeStyle::kGrey);
  note->setWordWrap(true);
  return note;
}

QLabel* settingsLabel(const QString& text) {
  auto* label = textLabel(text, 11, HomeStyle::kText);
  label->setWordWrap(true);
  return label;
}

QPushButton* settingsButton(const QString& text) {
  auto* button = new QPushButton(text);
  // The width is only a minimum, so a longer translation can widen the button, while the height is
  // then fixed.
  button->setMinimumSize(SettingsStyle::kButtonSize);
  button->setFixedHeight(SettingsStyle::kButtonSize.height());
  button->setCursor(Qt::PointingHandCursor);
  // Without focus, a click leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                       " font-size: 11pt; padding: 0 14px; }"
                                       "QPushButton:pressed { background: #0070D6; }")
                            .arg(QLatin1String(HomeStyle::kBlue)));
  return button;
}

void styleSettingsField(QLineEdit* edit, int width) {
  edit->setFixedSize(width, SettingsStyle::kFieldHeight);
  edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px; padding: 0 8px;"
                                     " background: white; color: %2; font-size: 11pt; }")
                          .arg(QLatin1String(HomeStyle::kBorder), QLatin1String(HomeStyle::kText)));
}

}  // namespace app
