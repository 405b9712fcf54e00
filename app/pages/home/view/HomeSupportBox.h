#pragma once
// The foot of the modes' left columns: the help box (the support address, copied on a tap,
// and the service's website) until the activity pop-up has been closed, and from then on the
// pop-up's side picture over the same website link.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class NetworkImageView;

// The service's website as a link: the build's name of the site as the text, the address the
// service's configuration names on a tap.
QPushButton* homeWebsiteLink(const HomeViewContext& context, QWidget* parent = nullptr);

class HomeSupportBox : public QFrame {
 public:
  // icon: the picture before "Need help?".
  HomeSupportBox(const HomeViewContext& context, const QString& icon, QWidget* parent = nullptr);

  QLabel* message() const { return message_; }
  QPushButton* emailButton() const { return email_; }
  QPushButton* websiteLink() const { return website_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* message_;
  QPushButton* email_;
  QPushButton* website_;
};

class HomePopupSideBox : public QWidget {
 public:
  static constexpr QSize kImageSize{170, 182};

  // gap: between the picture and the website link.
  HomePopupSideBox(const HomeViewContext& context, int gap, QWidget* parent = nullptr);

  NetworkImageView* image() const { return image_; }
  QPushButton* websiteLink() const { return website_; }

 private:
  NetworkImageView* image_;
  QPushButton* website_;
};

}  // namespace app
