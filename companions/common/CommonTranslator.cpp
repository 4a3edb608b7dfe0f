#include "CommonTranslator.h"

#include "Translations.h"

#include <NameValueList.h>

namespace vrn::common {

CommonTranslator::CommonTranslator(const Translations &translations, const vrn::NameValueList &sysParams)
    : m_translations(translations)
    , m_sysParams(sysParams)
{
}

CommonTranslator::~CommonTranslator() = default;

QString CommonTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    const QString key = QString::fromUtf8(sourceText);
    // The catalogue's look-up in another case would answer Qt's own texts
    // that merely resemble a key.
    if (key.isEmpty() || !m_translations.contains(key))
        return QString();
    return m_translations.text(key, Translations::languageOf(m_sysParams.value(QStringLiteral("LANGCD"))));
}

bool CommonTranslator::isEmpty() const
{
    return m_translations.count() == 0;
}

} // namespace vrn::common
