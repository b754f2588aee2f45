#pragma once
// Small makers for the controls of the configuration window's tabs: each
// control gets the object name the design gives it.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>

namespace papyrion::ui {

// A list whose double-click is the list's, wherever it lands (also on
// empty space below the lines).
class DoubleClickList : public QListWidget {
  public:
    using QListWidget::QListWidget;
    std::function<void()> on_double_click;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QListWidget::mouseDoubleClickEvent(event);
        if (on_double_click) on_double_click();
    }
};

template <typename Control>
Control* Named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = Named(new QLabel(text, parent), name);
    label->setWordWrap(true);
    return label;
}

inline QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = Named(new QComboBox(parent), name);
    box->addItems(items);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    return Named(new QPushButton(text, parent), name);
}

inline QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text) {
    return Named(new QCheckBox(text, parent), name);
}

// Lays `page` out as a scrolling area over `content` and, pinned below it,
// `buttons`: at any window size the tab's controls stay whole and its
// buttons in reach.
inline void ScrollingPage(QWidget& page, QWidget* content, QLayout* buttons) {
    auto* scroll = new QScrollArea(&page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
    buttons->setContentsMargins(9, 0, 9, 9);
    layout->addLayout(buttons);
}

}  // namespace papyrion::ui
