/*
 * Binds Qt controls to the settings model in both directions. Follow shows the model's value once
 * and registers a listener that shows it again on each change of that key; both writes happen
 * under a signal blocker, so the control does not send the value straight back into the model. The
 * control's own signal writes the user's change into the model: a combo box and a check box at
 * once, a line edit only when editing finishes.
 */
#include "settingsbinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace papyrion::ui {
namespace {

// The listener outlives the control (the model lives to the program's end
// and has no way to drop a listener): it holds the control weakly.
template <typename Control, typename Apply>
void Follow(Control* control, SettingsModel& settings, SettingKey key, Apply apply) {
    QPointer<Control> weak(control);
    settings.AddListener([weak, key, apply](SettingKey changed) {
        // The listener hears every key; it acts only for its own key and only while the control
        // still exists.
        if (!weak || !(changed == key)) return;
        const QSignalBlocker quiet(weak.data());
        apply(weak.data());
    });
    const QSignalBlocker quiet(control);
    apply(control);
}

}  // namespace

void OnSettingChanged(QObject* owner, SettingsModel& settings, SettingKey key,
                      std::function<void()> changed) {
    QPointer<QObject> alive(owner);
    settings.AddListener([alive, key, changed = std::move(changed)](SettingKey which) {
        if (alive && which == key) changed();
    });
}

void BindItemIndex(QComboBox* box, SettingsModel& settings, SettingKey key) {
    Follow(box, settings, key, [&settings, key](QComboBox* b) {
        const int index = settings.ItemIndex(key);
        // An index past the end clears the selection: a box of three items with index 3 shows
        // nothing.
        b->setCurrentIndex(index < b->count() ? index : -1);
    });
    QObject::connect(box, &QComboBox::currentIndexChanged, box,
                     [&settings, key](int index) { settings.SetItemIndex(key, index); });
}

void BindText(QLineEdit* edit, SettingsModel& settings, SettingKey key) {
    Follow(edit, settings, key, [&settings, key](QLineEdit* e) {
        e->setText(QString::fromStdString(settings.Value(key)));
    });
    // Text typed but not finished is not in the model, and a load during typing overwrites it.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, &settings, key] {
        settings.SetValue(key, edit->text().toStdString());
    });
}

void BindTick(QCheckBox* box, SettingsModel& settings, SettingKey key) {
    Follow(box, settings, key,
           [&settings, key](QCheckBox* b) { b->setChecked(settings.Checked(key)); });
    QObject::connect(box, &QCheckBox::toggled, box,
                     [&settings, key](bool ticked) { settings.SetChecked(key, ticked); });
}

}  // namespace papyrion::ui
