#pragma once

#include <QString>

// The application variants that the application title selects.
inline constexpr int kAppVariantERP = 0;
inline constexpr int kAppVariantPOS = 1;
inline constexpr int kAppVariantLocal = 9;

inline constexpr char kDefaultServerPort[] = "23591";

// The first seven characters of the title, in any case: "VRN_ERP" ERP,
// "VRN_POS" POS, anything else local.
int AppNameIdxOf(const QString &title);

// The server host a variant connects to unless Config.ini names another:
// for ERP and POS the setting VRN_ERP_HOST or VRN_POS_HOST of the
// environment, else the build's setting of the same name; "127.0.0.1" for
// the local variant.
QString DefaultServerHost(int appNameIdx);
