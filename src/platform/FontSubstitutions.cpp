/*
 * Fills Qt's font substitution table with an ordered list of replacements for each requested
 * family, which Qt consults when that family is not installed. The table is shared by the whole
 * application.
 */
#include "FontSubstitutions.h"

#include <QFont>
#include <QStringList>

namespace vrn {

namespace {

struct Substitution
{
    const char16_t *family;
    QStringList replacements;
};

} // namespace

void installFontSubstitutions()
{
    const QStringList korean{QStringLiteral("NanumGothic"), QStringLiteral("NanumBarunGothic")};
    const QStringList koreanFixed{QStringLiteral("NanumGothicCoding"), QStringLiteral("NanumGothic")};
    // NanumGothic comes last, so Latin text takes a Latin family first and Hangul still has a
    // source.
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                           QStringLiteral("NanumGothic")};
    const QStringList mono{QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                           QStringLiteral("NanumGothicCoding")};

    const Substitution table[] = {
        {u"GulimChe", koreanFixed},
        {u"Gulim", korean},
        {u"굴림체", koreanFixed},
        {u"굴림", korean},
        {u"DotumChe", koreanFixed},
        {u"Dotum", korean},
        {u"돋움", korean},
        {u"Malgun Gothic", korean},
        {u"맑은 고딕", korean},
        {u"Arial", sans},
        {u"Tahoma", sans},
        {u"Verdana", sans},
        {u"Segoe UI", sans},
        {u"MS Sans Serif", sans},
        {u"Courier New", mono},
    };
    for (const Substitution &s : table) {
        const QString family = QString::fromUtf16(s.family);
        // insertSubstitutions() adds to an existing list, so clearing first makes this order hold
        // whatever was registered before.
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, s.replacements);
    }
}

} // namespace vrn
