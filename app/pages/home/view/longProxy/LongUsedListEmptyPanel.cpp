/*
 * Stacks the picture, the texts and the link between two stretches, which keeps them in the middle
 * at any height. The text follows usedSearchController through a watch tied to about_, and the
 * link calls recallUsedList() on the same view model, so the panel holds no search state of its
 * own.
 */
#include "pages/home/view/longProxy/LongUsedListEmptyPanel.h"

#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

LongUsedListEmptyPanel::LongUsedListEmptyPanel(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(10);
  column->addStretch();
  column->addWidget(imageLabel(QStringLiteral("images/usedListSearchNoFound.png"), this), 0, Qt::AlignHCenter);
  column->addWidget(textLabel(context_.tr("No found information"), 11, HomeStyle::kText, true, this), 0,
                    Qt::AlignHCenter);
  about_ = textLabel(QString(), 10, HomeStyle::kGrey, false, this);
  // The label repeats what the user typed; by default QLabel would render text that looks like
  // markup as rich text.
  about_->setTextFormat(Qt::PlainText);
  column->addWidget(about_, 0, Qt::AlignHCenter);
  recall_ = linkButton(context_.tr("Recall Action"), true, HomeStyle::kBlue, this);
  column->addWidget(recall_, 0, Qt::AlignHCenter);
  column->addStretch();

  HomeLongProxyViewModel& statics = context_.home.longProxyViewModel;
  watchWhileAlive<std::string>(about_, statics.usedSearchController, [this](const std::string& text) {
    about_->setText(context_.tr("About") + QStringLiteral(" \"%1\"").arg(QString::fromStdString(text)));
  });
  // Captures the view model itself through the reference, so it must outlive the panel.
  connect(recall_, &QPushButton::clicked, this, [&statics] { statics.recallUsedList(); });
}

}  // namespace app
