#pragma once

#include <QStylePlugin>

// The style factory's entry for the skin. It is a plugin linked into the
// package rather than one found in a plugins folder, so that the factory
// knows the skin as soon as the package registers it.
class HarborStylePlugin : public QStylePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "HarborStyle.json")

public:
    QStyle *create(const QString &key) override;
};
