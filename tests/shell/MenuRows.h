/*
 * Turns short lists of rows into the answers that FakeCommon gives for the menu, bookmark and
 * recent program procedures. Each builder first lists the fields and then appends values by
 * position, so both must keep the same order and number. A test stores the result in
 * FakeCommon::answers under the procedure's name.
 */
#pragma once

#include "DataSet.h"
#include "FakeCommon.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// One row of the menu list as the server sends it; the command buttons that
// the row grants are named by their menu keys ("Open", "Save", ...), each
// captioned with the key itself.
struct TMenuRow
{
    QString PgmID;
    QString PgmNm;
    int Level = 0;
    QString MenuYN = QStringLiteral("N");
    QString UseYN = QStringLiteral("Y");
    QStringList Buttons;
    QString AutoOpenYN = QStringLiteral("N");
    QString Remark;
};

// Built on first use and then shared. MenuAnswer walks this list for the fields and again for each
// row, so its order sets the order of the button columns.
inline const QStringList &MenuKeys()
{
    static const QStringList keys{"Open", "New",  "Save", "Delete", "Excel", "Print", "Cfm",    "CfmC",
                                  "Init", "ETC1", "ETC2", "ETC3",   "ETC4",  "ETC5",  "Refresh"};
    return keys;
}

// The rows in the columns of "PKG_FMAIN.PROC_OPEN_MENULIST".
inline FakeCommon::Answer MenuAnswer(std::initializer_list<TMenuRow> rows)
{
    FakeCommon::Answer answer;
    for (const char *name : {"PGMID", "PGMNM"})
        answer.fields.append({QLatin1String(name), vrn::FieldType::String});
    answer.fields.append({QStringLiteral("MENULEVEL"), vrn::FieldType::Integer});
    for (const char *name : {"MENUYN", "USEYN", "AUTOOPENYN", "PGMTYPE", "PGMKIND", "REMARK"})
        answer.fields.append({QLatin1String(name), vrn::FieldType::String});
    // Two columns for each key, the caption and its YN flag: nine fixed columns and 15 keys make
    // 39 in all.
    for (const QString &key : MenuKeys()) {
        answer.fields.append({key, vrn::FieldType::String});
        answer.fields.append({key + QStringLiteral("YN"), vrn::FieldType::String});
    }
    for (const TMenuRow &row : rows) {
        vrn::DataRow values{row.PgmID, row.PgmNm, row.Level, row.MenuYN, row.UseYN, row.AutoOpenYN,
                            QStringLiteral("T"), QStringLiteral("K"), row.Remark};
        for (const QString &key : MenuKeys()) {
            // With Buttons {"Open"}, the Open columns get "Open" and "Y", while New gets a null
            // caption and "N". A button name that is not in MenuKeys is ignored without an error.
            const bool granted = row.Buttons.contains(key);
            values.append(granted ? QVariant(key) : QVariant());
            values.append(granted ? QStringLiteral("Y") : QStringLiteral("N"));
        }
        answer.rows.append(values);
    }
    return answer;
}

// One row of "PKG_FMAIN.PROC_OPEN_BOOKMARK".
struct TBookmarkRow
{
    QString PgmID;
    QString PgmNm;
    int Level = 1;
    QString MenuYN = QStringLiteral("N");
};

inline FakeCommon::Answer BookmarkAnswer(std::initializer_list<TBookmarkRow> rows)
{
    FakeCommon::Answer answer;
    answer.fields = {{QStringLiteral("PGMID"), vrn::FieldType::String},
                     {QStringLiteral("PGMNM"), vrn::FieldType::String},
                     {QStringLiteral("MENULEVEL"), vrn::FieldType::Integer},
                     {QStringLiteral("MENUYN"), vrn::FieldType::String}};
    // Level goes in as a number, to match the Integer type of MENULEVEL; the rest are strings.
    for (const TBookmarkRow &row : rows)
        answer.rows.append({row.PgmID, row.PgmNm, row.Level, row.MenuYN});
    return answer;
}

// The rows of "PKG_FMAIN.PROC_OPEN_RECENTPGM".
inline FakeCommon::Answer RecentAnswer(std::initializer_list<std::pair<const char *, const char *>> programs)
{
    FakeCommon::Answer answer;
    answer.fields = {{QStringLiteral("PGMID"), vrn::FieldType::String}, {QStringLiteral("PGMNM"), vrn::FieldType::String}};
    for (const auto &[id, name] : programs)
        answer.rows.append({QString::fromUtf8(id), QString::fromUtf8(name)});
    return answer;
}
