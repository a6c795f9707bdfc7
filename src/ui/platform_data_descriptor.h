#pragma once

#include <QMetaType>
#include <QString>

#include "platform.h"
#include "ui/platform_label.h"

namespace lockstep {

// One platform's side of a linked text field: the label drawn in its input,
// the value it shows (empty for a missing value) and the platform it edits.
class PlatformDataDescriptor {
public:
    // The Android robot mark with `key` as caption; platform android.
    static PlatformDataDescriptor android(QString value, QString key);
    // The fruit mark with `key` as caption; platform ios.
    static PlatformDataDescriptor ios(QString value, QString key);
    // The platform's mark with `key` as caption.
    static PlatformDataDescriptor forPlatform(SupportedPlatform platform, QString value, QString key);

    const PlatformLabel& label() const { return _label; }
    const QString& value() const { return _value; }
    SupportedPlatform platform() const { return _platform; }

    bool operator==(const PlatformDataDescriptor&) const = default;

private:
    PlatformDataDescriptor(PlatformLabel label, QString value, SupportedPlatform platform);

    PlatformLabel _label;
    QString _value;
    SupportedPlatform _platform;
};

}  // namespace lockstep

Q_DECLARE_METATYPE(lockstep::PlatformDataDescriptor)
