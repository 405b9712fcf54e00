#pragma once
// Pieces both settings panes use: the section header with its marker, a note in grey, the
// small blue action button and the one-line field frame.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace app {

namespace SettingsStyle {
inline constexpr int kFieldHeight = 32;
inline constexpr QSize kButtonSize{88, 32};
}  // namespace SettingsStyle

QWidget* settingsSectionHeader(const QString& title);
// A grey note that wraps within the pane.
QLabel* settingsNote(const QString& text);
// A label that wraps within the pane.
QLabel* settingsLabel(const QString& text);
QPushButton* settingsButton(const QString& text);
void styleSettingsField(QLineEdit* edit, int width);

}  // namespace app
