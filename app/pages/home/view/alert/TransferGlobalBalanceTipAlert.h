#pragma once
// The global-balance notice of the "Long-term Proxy" mode: its HTML content, a copy of its
// text and the page where the balance is transferred.
#include <QFrame>
#include <QPushButton>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class ServiceHtmlView;

class TransferGlobalBalanceTipAlert : public QFrame {
 public:
  static constexpr int kWidth = 392;

  explicit TransferGlobalBalanceTipAlert(const HomeViewContext& context, QWidget* parent = nullptr);

  QPushButton* copyButton() const { return copy_; }
  QPushButton* goToButton() const { return goTo_; }
  QPushButton* closeButton() const { return close_; }
  ServiceHtmlView* content() const { return content_; }

 private:
  HomeViewContext context_;
  QPushButton* close_;
  ServiceHtmlView* content_;
  QPushButton* copy_;
  QPushButton* goTo_;
};

}  // namespace app
