#pragma once

#include <QtGlobal>

class ICommon;
class QApplication;
class QString;
class QVariant;
class QWidget;

namespace vrn {
class NameValueList;
class ProviderConnection;
} // namespace vrn

// Exports looked up by name in Common.dll and in a business module
// <program id>.dll. They have C linkage so that the names stay unmangled.
extern "C" {

// Common.dll: stores the new common services object in *common (the caller
// deletes it before unloading the library).
using TCreateCommon = void (*)(ICommon **common, QApplication *application,
                               vrn::NameValueList *sysParamList,
                               vrn::ProviderConnection *dspConn);

// A module: builds its module form, not yet shown; the child window takes
// ownership.
using TCreateChild = QWidget *(*)(QApplication *application, ICommon *common);

// A module, optional: called with 0 and "Init" once its window is set up,
// then with the caller's values when paramInt is not 0.
using TExecuteParam = void (*)(QVariant *result, qint32 paramInt, const QString *paramStr,
                               bool autoOpen);
}

inline constexpr char kCreateCommonExport[] = "CreateCommon";
inline constexpr char kCreateChildExport[] = "CreateChild";
inline constexpr char kExecuteParamExport[] = "ExecuteParam";
