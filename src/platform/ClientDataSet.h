#pragma once

#include "vrnplatform_export.h"

#include "DataSet.h"

#include <QString>
#include <QVariant>

namespace vrn {

// The in-memory table of a window: filled from a server table through a
// provider, then read with the cursor of DataSet.
class VRNPLATFORM_EXPORT ClientDataSet : public DataSet
{
public:
    ClientDataSet() = default;
    ~ClientDataSet() override;

    const QString &providerName() const { return m_providerName; }
    void setProviderName(const QString &name) { m_providerName = name; }

    // Closes, takes the source's fields and all its rows in its order, and
    // opens on the first row with an empty change log. The source is left
    // as it was.
    void loadFrom(const DataSet &source);
    // As above, taking the source's rows instead of sharing them; the
    // source is left empty.
    void loadFrom(DataSet &&source);
    // Moves to the first row whose field equals the value (compared as
    // text); false and unmoved when there is none.
    bool locate(const QString &fieldName, const QVariant &value);

private:
    QString m_providerName;
};

} // namespace vrn
