#pragma once

#include <QMdiArea>
#include <QString>

class QMdiSubWindow;
class QTabBar;

// The tabbed area of the main window: every child window is a tab; tabs can
// be dragged, the active tab has a close button, tabs are 26 pixels high and
// show no image. While a child window is active the main window's caption
// follows the mask "[MainFormCaption] - [ChildFormCaption]".
class TMDIManager : public QMdiArea
{
    Q_OBJECT
public:
    static constexpr int TabHeight = 26;

    explicit TMDIManager(QWidget *parent);
    ~TMDIManager() override;

    QTabBar *TabBar() const { return FTabBar; }

    // The child window of the tab bar's current tab, null without tabs. The
    // area's active and current windows go null while another window of the
    // program holds the activation, and may stay null after the main window
    // takes it back; the tab bar keeps its current tab throughout.
    QMdiSubWindow *CurrentTab() const;

    // The caption of the main window without a child window.
    void SetMainFormCaption(const QString &caption);

    // The mask filled in; the main caption alone when there is no child.
    static QString WindowCaption(const QString &mainFormCaption, const QString &childFormCaption);

private:
    void UpdateTabs();

    QTabBar *FTabBar = nullptr;
    QString FMainFormCaption;
};
