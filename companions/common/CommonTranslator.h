#pragma once

#include <QTranslator>

namespace vrn {
class NameValueList;
}

namespace vrn::common {

class Translations;

// Answers the application's tr() look-ups from the translation catalogue, in
// the language of the system parameters' LANGCD at the time of the look-up.
// A source text that is not a key of the catalogue exactly stays as written.
// Deleting the translator takes it off the application.
class CommonTranslator : public QTranslator
{
    Q_OBJECT
public:
    // Both are read, never kept as copies; they outlive the translator.
    CommonTranslator(const Translations &translations, const vrn::NameValueList &sysParams);
    ~CommonTranslator() override;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

private:
    const Translations &m_translations;
    const vrn::NameValueList &m_sysParams;
};

} // namespace vrn::common
