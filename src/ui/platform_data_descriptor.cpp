/*
 * Builds PlatformDataDescriptor values: each factory makes a PlatformLabel from the platform's
 * mark and the key as caption, then pairs it with the value and the platform through the private
 * constructor. Every descriptor made here therefore carries a label for the same platform it
 * edits.
 */
#include "ui/platform_data_descriptor.h"

namespace lockstep {

PlatformDataDescriptor::PlatformDataDescriptor(PlatformLabel label, QString value, SupportedPlatform platform)
    : _label(std::move(label))
    , _value(std::move(value))
    , _platform(platform)
{}

PlatformDataDescriptor PlatformDataDescriptor::android(QString value, QString key)
{
    return {PlatformLabel::forPlatform(SupportedPlatform::android, std::move(key)), std::move(value),
            SupportedPlatform::android};
}

PlatformDataDescriptor PlatformDataDescriptor::ios(QString value, QString key)
{
    return {PlatformLabel::forPlatform(SupportedPlatform::ios, std::move(key)), std::move(value),
            SupportedPlatform::ios};
}

// The general form of android and ios: the one platform argument picks both the mark and the
// descriptor's platform.
PlatformDataDescriptor PlatformDataDescriptor::forPlatform(SupportedPlatform platform, QString value, QString key)
{
    return {PlatformLabel::forPlatform(platform, std::move(key)), std::move(value), platform};
}

}  // namespace lockstep
