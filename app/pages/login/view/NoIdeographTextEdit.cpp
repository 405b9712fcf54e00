/*
 * Filters text on its three ways into the editor: key presses, input method commits and inserted
 * MIME data. Each override strips the ideographs and lets the base class or insertPlainText() do
 * the editing. Text already in the document is not examined.
 */
#include "pages/login/view/NoIdeographTextEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "pages/login/view/InputFilters.h"

namespace app {

void NoIdeographTextEdit::keyPressEvent(QKeyEvent* event) {
  const QString kept = InputFilters::withoutIdeographs(event->text());
  // Keys without text, such as the arrows, compare equal as empty strings and keep their normal
  // handling.
  if (kept == event->text()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  if (!kept.isEmpty()) insertPlainText(kept);
  // Accepted even when nothing is left to insert, so the dropped key does not travel on to the
  // parent widget.
  event->accept();
}

void NoIdeographTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString kept = InputFilters::withoutIdeographs(event->commitString());
  if (kept == event->commitString()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  // The event is rebuilt around the filtered commit, keeping its replacement range. The preedit
  // text passes unfiltered, so a composition stays visible until it is committed.
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&filtered);
  event->accept();
}

void NoIdeographTextEdit::insertFromMimeData(const QMimeData* source) {
  QMimeData kept;
  // Only plain text is carried over; other formats in the source are left behind.
  kept.setText(InputFilters::withoutIdeographs(source->text()));
  QPlainTextEdit::insertFromMimeData(&kept);
}

}  // namespace app
