#include "settingbinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QSignalBlocker>

namespace papyrion::ui {

void OnSettingChanged(QObject* owner, SettingsModel& settings, SettingKey key,
                      std::function<void()> changed) {
    // The model has no way to drop a listener: the listener outlives the
    // control and does nothing once it is gone.
    QPointer<QObject> alive(owner);
    settings.AddListener([alive, key, changed = std::move(changed)](SettingKey which) {
        if (alive && which == key) changed();
    });
}

void BindItemIndex(QComboBox* box, SettingsModel& settings, SettingKey key) {
    const auto show = [box, &settings, key] {
        // Showing the model's value is no user choice.
        const QSignalBlocker quiet(box);
        const int index = settings.ItemIndex(key);
        box->setCurrentIndex(index < box->count() ? index : -1);
    };
    show();
    OnSettingChanged(box, settings, key, show);
    QObject::connect(box, &QComboBox::currentIndexChanged, box,
                     [&settings, key](int index) { settings.SetItemIndex(key, index); });
}

void BindTick(QCheckBox* box, SettingsModel& settings, SettingKey key) {
    const auto show = [box, &settings, key] {
        const QSignalBlocker quiet(box);
        box->setChecked(settings.Checked(key));
    };
    show();
    OnSettingChanged(box, settings, key, show);
    QObject::connect(box, &QCheckBox::toggled, box,
                     [&settings, key](bool ticked) { settings.SetChecked(key, ticked); });
}

}  // namespace papyrion::ui
