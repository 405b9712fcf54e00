#pragma once
// A dialog that is the whole content of its layer: a centred box plus pieces placed beside it
// (the password rule panel). A press outside the box closes the dialog, as on the barrier.
// It holds the new-password rule state of its opening.
#include <QFrame>
#include <QWidget>

#include "pages/login/view/PasswordRules.h"
#include "pages/login/view/SignInContext.h"

namespace app {

class FullLayerPage : public QWidget {
 public:
  FullLayerPage(const SignInContext& context, QSize boxSize, QWidget* parent);
  // The pieces go before the rule state that they watch.
  ~FullLayerPage() override;

  QFrame* box() const { return box_; }
  PasswordRules& rules() { return rules_; }
  void closeDialog();

 protected:
  // The box's top-left corner in this widget.
  QPoint boxOrigin() const;
  virtual void placeBesideBox() {}
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

  SignInContext context_;
  PasswordRules rules_;

 private:
  QFrame* box_;
};

}  // namespace app
