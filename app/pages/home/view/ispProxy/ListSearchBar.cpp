#include "pages/home/view/ispProxy/ListSearchBar.h"

#include <QHBoxLayout>

#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

namespace {
constexpr int kSideMargin = 20;
constexpr int kTypeGap = 14;
constexpr int kSearchGap = 10;
constexpr QSize kClearIconSize{12, 12};
constexpr const char* kTypeKeys[] = {"All", "IP extracted from API", "IP extracted from port proxy"};
}  // namespace

ListSearchBar::ListSearchBar(Binding binding, Translate tr, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), tr_(std::move(tr)) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  row->setSpacing(0);
  row->addStretch();

  type_ = new SearchDropDownField(kTypeWidth, tr_("All"),
                                  {binding_.typeText, binding_.typeOpen, typeArrowHover_, {}, binding_.openType}, this);
  type_->edit()->setReadOnly(true);
  row->addWidget(type_);
  row->addSpacing(kTypeGap);

  box_ = new QLineEdit(this);
  box_->setFixedSize(kBoxSize);
  box_->setPlaceholderText(tr_(binding_.hintKey));
  box_->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 4px;"
                                     " padding: 0 26px 0 10px; color: #1F2329; font-size: 10pt; }")
                          .arg(QLatin1String(SignInStyle::kBorder)));
  clear_ = iconButton(QStringLiteral("images/search_ic_delete.png"), kClearIconSize, box_);
  clear_->move(kBoxSize.width() - kClearIconSize.width() - 10, (kBoxSize.height() - kClearIconSize.height()) / 2);
  watchWhileAlive<std::string>(box_, binding_.keyword, [this](const std::string& value) {
    const QString shown = QString::fromStdString(value);
    if (box_->text() != shown) box_->setText(shown);
    clear_->setVisible(!value.empty());
  });
  connect(box_, &QLineEdit::textEdited, this, [this](const QString& value) { binding_.keyword.set(value.toStdString()); });
  connect(box_, &QLineEdit::returnPressed, this, [this] { binding_.search(); });
  connect(clear_, &QPushButton::clicked, this, [this] {
    binding_.keyword.set("");
    binding_.search();
  });
  row->addWidget(box_);
  row->addSpacing(kSearchGap);

  search_ = new QPushButton(AppImages::pixmap(QStringLiteral("images/search_icon.png")), tr_("Search"), this);
  search_->setIconSize({14, 14});
  search_->setFixedSize(kSearchSize);
  search_->setCursor(Qt::PointingHandCursor);
  search_->setFocusPolicy(Qt::NoFocus);
  search_->setStyleSheet(QStringLiteral("QPushButton { background: #0D86FF; color: white; border: none;"
                                        " border-radius: 4px; font-size: 10pt; }"
                                        "QPushButton:pressed { background: #2457D6; }"));
  connect(search_, &QPushButton::clicked, this, [this] { binding_.search(); });
  row->addWidget(search_);
}

// The type field watches the arrow's hover flag, a member here: it goes first.
ListSearchBar::~ListSearchBar() { delete type_; }

HomeSearchView* ListSearchBar::addTypeDropDown(QWidget* page) {
  auto* view = new HomeSearchView(page, type_, binding_.typeOpen, [this](int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kTypeKeys))) return;
    binding_.typeIndex = index;
    binding_.typeOpen.set(false);
    binding_.typeText.set(tr_(kTypeKeys[index]).toStdString());
  });
  QStringList texts;
  for (const char* key : kTypeKeys) texts.append(tr_(key));
  view->setBoxHeight(static_cast<int>(std::size(kTypeKeys)) * 30 + 2);
  view->setTexts(texts);
  return view;
}

}  // namespace app
