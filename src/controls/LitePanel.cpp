/*
 * Keeps an ordered list of a panel's child widgets, arranges them by a wrapping flow or by their
 * Align and anchors, optionally resizes the panel around them, and paints it. Child and property
 * events arrive in event and eventFilter, which keep FControlList current and lead through Realign
 * to AlignControls. FlowLayout, AlignLayout and AlignFitSize only calculate; the private methods
 * gather their input from the widgets and apply the results. FAligning and FAutoSizing keep the
 * events caused by the panel's own placing and resizing from starting another round or passing for
 * outside changes. FAnchorRecords has to be refreshed before anchored children move, since it
 * tells outside placement from the panel's own.
 */
#include "LitePanel.h"

#include "Exception.h"

#include <QChildEvent>
#include <QDynamicPropertyChangeEvent>
#include <QMargins>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

using namespace LiteUtils;

namespace {

// These four tables are indexed by the numeric value of TFlowStyle, so its enumerators must keep
// their order. The signs give the direction in which the cursor advances or wraps; the offsets, in
// box sizes, lead from the cursor to the top-left corner of the box.
constexpr int XSign[8] = {1, -1, 1, -1, 1, 1, -1, -1};
constexpr int YSign[8] = {1, 1, -1, -1, 1, -1, 1, -1};
constexpr int YOff[8] = {0, 0, -1, -1, 0, 0, 0, 0};
constexpr int XOff[8] = {0, 0, 0, 0, 0, 0, -1, -1};

// Align and margins are read by name so that any widget, ours or not, can
// take part through declared or dynamic properties; the controls of this
// library answer directly, as a layout pass asks every child several times.
TAlign childAlign(const QWidget *child)
{
    if (const auto *control = qobject_cast<const TLiteControl *>(child))
        return control->Align();
    const QVariant value = child->property("Align");
    // A widget without the property yields an invalid QVariant and counts as unaligned.
    return value.isValid() ? TAlign(value.toInt()) : alNone;
}

TAnchors childAnchors(const QWidget *child)
{
    if (const auto *control = qobject_cast<const TLiteControl *>(child))
        return control->Anchors();
    const QVariant value = child->property("Anchors");
    // The flag is needed because 0 is a legitimate value, no anchors at all, and must not be
    // confused with a missing or unreadable property.
    bool ok = false;
    const int bits = value.toInt(&ok);
    return ok ? TAnchors::fromInt(bits) : DefaultAnchors;
}

QMargins childMargins(const QWidget *child)
{
    // Margins count only while AlignWithMargins is on; otherwise the outer box is the widget's own
    // geometry.
    if (const auto *control = qobject_cast<const TLiteControl *>(child))
        return control->AlignWithMargins() ? control->Margins() : QMargins();
    if (!child->property("AlignWithMargins").toBool())
        return {};
    const QVariant value = child->property("Margins");
    return value.canConvert<QMargins>() ? value.value<QMargins>() : QMargins();
}

QRect outerBox(const QWidget *child)
{
    return child->geometry().marginsAdded(childMargins(child));
}

void placeOuter(QWidget *child, const QRect &outer)
{
    // The inverse of outerBox: the margins come off again, so a child placed at its own outer box
    // does not move.
    child->setGeometry(outer.marginsRemoved(childMargins(child)));
}

bool isLayoutProperty(const QByteArray &name)
{
    return name == "Align" || name == "AlignWithMargins" || name == "Margins" || name == "Anchors";
}

// The order in which children of one side take their place: nearest to the
// side first.
bool nearerToSide(TAlign side, const QRect &a, const QRect &b)
{
    // The comparisons are strict, so children at the same edge are equal and the stable sort
    // leaves them in list order. alClient has no side and takes the default, which also keeps list
    // order.
    switch (side) {
    case alTop:
        return a.top() < b.top();
    case alBottom:
        return a.bottom() > b.bottom();
    case alLeft:
        return a.left() < b.left();
    case alRight:
        return a.right() > b.right();
    default:
        return false;
    }
}

// One axis of an anchored child: its start and length from the rule taken
// when it was placed, in a client extent that was anchorClient then and is
// client now.
void anchorAxis(bool nearEdge, bool farEdge, int anchorStart, int anchorLength, int anchorClient, int client,
                int &start, int &length)
{
    // Take a child at 10 with length 80 in a client of 100 that grows to 200. With both edges its
    // length becomes 200 - (100 - 80) = 180; with the far edge alone its start becomes 200 - (100
    // - 10) = 110. With the near edge alone nothing changes.
    if (farEdge) {
        if (nearEdge)
            length = std::max(0, client - (anchorClient - anchorLength));
        else
            start = client - (anchorClient - anchorStart);
    } else if (!nearEdge) {
        // With neither edge the centre keeps its relative place: 10 + 40 = 50 of 100 becomes 100
        // of 200, and a length of 80 then starts at 60. The product is taken in 64 bits so that it
        // cannot overflow, and anchorClient must not be zero.
        const int middle = anchorStart + anchorLength / 2;
        start = int(qint64(middle) * client / anchorClient) - length / 2;
    }
}

// Sets a flag for the length of a scope and puts back the previous value rather than false, so a
// nested guard does not clear the flag for the outer one. This also holds when an exception leaves
// the scope.
struct Guard
{
    bool &flag;
    const bool previous;
    explicit Guard(bool &f) : flag(f), previous(f) { flag = true; }
    ~Guard() { flag = previous; }
};

} // namespace

TLitePanel::TLitePanel(QWidget *owner) : TLiteControl(owner)
{
    // Both sizes start from the widget's present size, so an alignment before the first resize
    // event has real values to work with.
    FExplicitSize = size();
    FLastLayoutSize = size();
}

TLitePanel::~TLitePanel() = default;

QList<QPoint> TLitePanel::FlowLayout(const TRect &l, TFlowStyle style, bool autoWrap, const QList<QSize> &outerSizes)
{
    const int s = style;
    QPoint p;
    // The cursor starts in the corner the flow grows away from.
    switch (style) {
    case fsLeftRightTopBottom:
    case fsTopBottomLeftRight:
        p = {l.Left, l.Top};
        break;
    case fsRightLeftTopBottom:
    case fsTopBottomRightLeft:
        p = {l.Right, l.Top};
        break;
    case fsLeftRightBottomTop:
    case fsBottomTopLeftRight:
        p = {l.Left, l.Bottom};
        break;
    case fsRightLeftBottomTop:
    case fsBottomTopRightLeft:
        p = {l.Right, l.Bottom};
        break;
    }

    QList<QPoint> positions;
    int maxH = 0;
    int maxW = 0;
    for (const QSize &size : outerSizes) {
        const int w = size.width();
        const int h = size.height();
        switch (s) {
        case 0:
        case 2:
            // With a rectangle from 0 to 100 and boxes of 60x20, 30x30 and 40x10, the first two go
            // to x 0 and 60. The third would end at 130, so it wraps to (0, 30), below the tallest
            // box of the row. A box ending exactly at the right edge wraps too. While maxH is 0
            // the row has no height yet and nothing wraps, so an oversized first box stays in its
            // row.
            if (maxH > 0 && p.x() + w >= l.Right && autoWrap) {
                p.ry() += YSign[s] * maxH;
                maxH = 0;
                p.rx() = l.Left;
            }
            break;
        case 1:
        case 3:
            // Going leftwards, the cursor moves before the box is placed and so already is its
            // left edge. That is why these styles have no x offset and are not advanced after
            // placing; a wrap must subtract the width again.
            p.rx() -= w;
            if (maxH > 0 && p.x() <= 0 && autoWrap) {
                p.ry() += YSign[s] * maxH;
                maxH = 0;
                p.rx() = l.Right - w;
            }
            break;
        case 4:
        case 6:
            // The column styles mirror the row styles: the test is on height, and a wrap moves
            // sideways by the widest box of the column.
            if (maxW > 0 && p.y() + h >= l.Bottom && autoWrap) {
                p.rx() += XSign[s] * maxW;
                maxW = 0;
                p.ry() = l.Top;
            }
            break;
        default:
            // Going upwards, the cursor moves first and becomes the top of the box, as x does in
            // the leftward rows.
            p.ry() -= h;
            if (maxW > 0 && p.y() <= 0 && autoWrap) {
                p.rx() += XSign[s] * maxW;
                maxW = 0;
                p.ry() = l.Bottom - h;
            }
            break;
        }
        maxH = std::max(maxH, h);
        maxW = std::max(maxW, w);
        // Rows that grow from the bottom keep the cursor on their lower edge, so boxes of
        // different heights line up at the bottom: a height of 20 at 100 gives a top of 80.
        // Columns that grow from the right keep it on their right edge in the same way.
        positions.append({p.x() + XOff[s] * w, p.y() + YOff[s] * h});
        if (s == 0 || s == 2)
            p.rx() += XSign[s] * w;
        else if (s == 4 || s == 6)
            p.ry() += YSign[s] * h;
    }
    return positions;
}

QList<QRect> TLitePanel::AlignLayout(const TRect &layoutRect, QSize clientSize, const QList<TAlignItem> &items)
{
    // Starting from the current bounds means that hidden aligned children, which the passes below
    // skip, come back unchanged.
    QList<QRect> bounds;
    for (const TAlignItem &item : items)
        bounds.append(item.Bounds);

    TRect l = layoutRect;
    // Each side takes its strip from what the earlier ones left, so this order decides who owns
    // the corners. In 200x100, a top child 20 high gets the full width, a left child 50 wide then
    // gets (0, 20, 50, 80), and a client child the remaining (50, 20, 150, 80).
    for (const TAlign side : {alTop, alBottom, alLeft, alRight, alClient}) {
        QList<qsizetype> order;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i].Visible && items[i].Align == side)
                order.append(i);
        }
        // Positioned children come first, by distance from the side. Two children without a
        // position compare equal, which keeps the ordering consistent and leaves them in list
        // order.
        std::stable_sort(order.begin(), order.end(), [&items, side](qsizetype a, qsizetype b) {
            if (items[a].Positioned != items[b].Positioned)
                return items[a].Positioned;
            return items[a].Positioned && nearerToSide(side, items[a].Bounds, items[b].Bounds);
        });
        for (const qsizetype i : order) {
            const QRect own = items[i].Bounds.marginsAdded(items[i].Margins);
            // A layout rectangle used up by earlier children leaves a child its own extent.
            const int w = (l.Width() < 0 || side == alLeft || side == alRight) ? own.width() : l.Width();
            const int h = (l.Height() < 0 || side == alTop || side == alBottom) ? own.height() : l.Height();
            QRect outer;
            switch (side) {
            case alTop:
                outer = QRect(l.Left, l.Top, w, h);
                l.Top += h;
                break;
            case alBottom:
                l.Bottom -= h;
                outer = QRect(l.Left, l.Bottom, w, h);
                break;
            case alLeft:
                outer = QRect(l.Left, l.Top, w, h);
                l.Left += w;
                break;
            case alRight:
                l.Right -= w;
                outer = QRect(l.Right, l.Top, w, h);
                break;
            default:
                // The rectangle is not reduced here, so several alClient children get the same
                // area and overlap.
                outer = QRect(l.Left, l.Top, w, h);
                break;
            }
            bounds[i] = outer.marginsRemoved(items[i].Margins);
        }
    }

    for (qsizetype i = 0; i < items.size(); ++i) {
        const TAlignItem &item = items[i];
        // An empty AnchorClient means there is nothing to measure distances from. Skipping it also
        // protects the division in anchorAxis.
        if (item.Align != alNone || item.AnchorClient.width() <= 0 || item.AnchorClient.height() <= 0)
            continue;
        // An axis that anchorAxis does not change keeps the current bounds, not the recorded ones.
        int x = item.Bounds.x();
        int y = item.Bounds.y();
        int w = item.Bounds.width();
        int h = item.Bounds.height();
        const QRect &a = item.AnchorBounds;
        anchorAxis(item.Anchors.testFlag(akLeft), item.Anchors.testFlag(akRight), a.x(), a.width(),
                   item.AnchorClient.width(), clientSize.width(), x, w);
        anchorAxis(item.Anchors.testFlag(akTop), item.Anchors.testFlag(akBottom), a.y(), a.height(),
                   item.AnchorClient.height(), clientSize.height(), y, h);
        bounds[i] = QRect(x, y, w, h);
    }
    return bounds;
}

QSize TLitePanel::AlignFitSize(const TRect &layoutRect, const QList<TAlignItem> &items)
{
    int stacked = 0;
    int bandWidth = 0;
    int clientWidth = 0;
    int bandHeight = 0;
    int looseWidth = 0;
    int looseHeight = 0;
    bool widthDecided = false;
    bool heightDecided = false;
    for (const TAlignItem &item : items) {
        if (!item.Visible)
            continue;
        const QRect r = item.Bounds.marginsAdded(item.Margins);
        switch (item.Align) {
        case alTop:
        case alBottom:
            // Only the height of a top or bottom child counts, as its width follows the panel.
            // With a top child 20 high, a left child of 50x30 and a client child of 100x40, the
            // fit is 50 + 100 = 150 wide and 20 + 40 = 60 high.
            stacked += r.height();
            heightDecided = true;
            break;
        case alLeft:
        case alRight:
            bandWidth += r.width();
            bandHeight = std::max(bandHeight, r.height());
            widthDecided = heightDecided = true;
            break;
        case alClient:
            clientWidth = std::max(clientWidth, r.width());
            bandHeight = std::max(bandHeight, r.height());
            widthDecided = heightDecided = true;
            break;
        case alNone:
            // A child that follows the far edge or the centre moves with the
            // panel's size, so it cannot decide it.
            if ((item.Anchors & (akLeft | akRight)) == akLeft) {
                // Unaligned children may overlap, so the farthest edge counts and not the sum. It
                // is measured from the rectangle's corner because the caller adds the insets back.
                looseWidth = std::max(looseWidth, r.x() + r.width() - layoutRect.Left);
                widthDecided = true;
            }
            if ((item.Anchors & (akTop | akBottom)) == akTop) {
                looseHeight = std::max(looseHeight, r.y() + r.height() - layoutRect.Top);
                heightDecided = true;
            }
            break;
        }
    }
    // The decided flags keep a real fit of 0 apart from an axis that no child decides.
    return {widthDecided ? std::max(bandWidth + clientWidth, looseWidth) : -1,
            heightDecided ? std::max(stacked + bandHeight, looseHeight) : -1};
}

int TLitePanel::GetControlIndex(const QWidget *control) const
{
    return int(FControlList.indexOf(const_cast<QWidget *>(control)));
}

void TLitePanel::SetControlIndex(QWidget *control, int index)
{
    const int cur = GetControlIndex(control);
    // Non-children are sorted out before the negative index is looked at, so the exception is
    // raised only for a listed child, and before the list has changed.
    if (cur < 0 || index == cur || index >= FControlList.size())
        return;
    if (index < 0)
        throw vrn::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    FControlList.move(cur, index);
    Realign();
}

void TLitePanel::Realign()
{
    AlignControls();
}

TRect TLitePanel::AdjustedClientRect() const
{
    // Each bevel that is not bvNone, bvSpace included, adds one bevel width on all four sides. A
    // border of 2 and two bevels of 1 inset by 4, so a panel 100 wide without contents margins
    // runs from 4 to 96.
    int inset = FBorderWidth;
    if (FBevelOuter != bvNone)
        inset += FAppearance.BevelWidth;
    if (FBevelInner != bvNone)
        inset += FAppearance.BevelWidth;
    const QMargins padding = contentsMargins();
    return {inset + padding.left(), inset + padding.top(), width() - inset - padding.right(),
            height() - inset - padding.bottom()};
}

void TLitePanel::AlignControls()
{
    // Placing a child sends it Move and Resize events, which eventFilter answers with Realign.
    // Without this return each placement would start a new alignment inside the running one.
    if (FAligning)
        return;
    const Guard guard(FAligning);
    if (FFlowPanelStyle) {
        if (!FControlList.isEmpty())
            FlowControls(AdjustedClientRect());
        AdjustSize();
        return;
    }
    AlignByAlign(AdjustedClientRect());
    // The resize event raised by AdjustSize cannot align the children because FAligning is still
    // set, so they are aligned again here for the new size.
    if (AdjustSize())
        AlignByAlign(AdjustedClientRect());
}

void TLitePanel::RecordAnchors(QSize clientSize)
{
    for (const QWidget *child : std::as_const(FControlList)) {
        const QRect bounds = child->geometry();
        const TAnchors anchors = childAnchors(child);
        const TAlign align = childAlign(child);
        const auto found = FAnchorRecords.constFind(child);
        // A child that still stands as the panel left it, with the same Anchors and Align, keeps
        // its old record. Distances are thus measured from the outside placement and survive
        // shrinking: 80 wide in 100 with both edges anchored becomes 0 in a client of 10 and is 80
        // again at 100. Any difference makes the current geometry the new starting point.
        if (found != FAnchorRecords.cend() && found->Placed == bounds && found->Anchors == anchors
            && found->Align == align)
            continue;
        // Whether the panel has ever given the child a side outlives a new record; otherwise such
        // a child could drop behind its neighbours in the stacking order.
        const bool aligned = found != FAnchorRecords.cend() && found->Aligned;
        FAnchorRecords.insert(child, TAnchorRecord{bounds, bounds, clientSize, anchors, align, aligned});
    }
}

QList<TLitePanel::TAlignItem> TLitePanel::AlignItems() const
{
    QList<TAlignItem> items;
    for (const QWidget *child : FControlList) {
        TAlignItem item;
        item.Bounds = child->geometry();
        item.Margins = childMargins(child);
        item.Align = childAlign(child);
        item.Anchors = childAnchors(child);
        // isHidden is used instead of isVisible because the children of a panel that is not on
        // screen yet are not visible, but still need their space.
        item.Visible = !child->isHidden();
        const TAnchorRecord record = FAnchorRecords.value(child);
        // Qt sets WA_Moved once a widget has been given a position explicitly.
        item.Positioned = child->testAttribute(Qt::WA_Moved) || record.Aligned;
        item.AnchorBounds = record.Bounds;
        item.AnchorClient = record.Client;
        items.append(item);
    }
    return items;
}

void TLitePanel::AlignByAlign(const TRect &layoutRect)
{
    // This has to come before the bounds are calculated, so that children moved since the last
    // pass are measured from where they are now.
    RecordAnchors(size());
    // A child that does not take the size asked for (size limits, its own
    // automatic size) is stacked by the size it took in a second pass.
    for (int pass = 0; pass < 2; ++pass) {
        // The copy keeps the indices in step with bounds even if an event raised by setGeometry
        // changes FControlList.
        const QList<QWidget *> children = FControlList;
        const QList<QRect> bounds = AlignLayout(layoutRect, size(), AlignItems());
        bool settled = true;
        for (qsizetype i = 0; i < children.size(); ++i) {
            QWidget *child = children[i];
            if (child->geometry() != bounds[i])
                child->setGeometry(bounds[i]);
            settled = settled && child->geometry() == bounds[i];
            TAnchorRecord &record = FAnchorRecords[child];
            // Storing what the child really took, not what was asked for, lets the next
            // RecordAnchors recognise it as the panel's own placement.
            record.Placed = child->geometry();
            record.Aligned = record.Aligned || (!child->isHidden() && childAlign(child) != alNone);
        }
        if (settled)
            break;
    }
    FLastLayoutSize = size();
}

void TLitePanel::FlowControls(TRect l)
{
    if (FAutoSize) {
        // A hidden panel has not seen its latest resize yet, and it never
        // sizes itself while hidden, so its size is the explicit one.
        const QSize explicitSize = testAttribute(Qt::WA_PendingResizeEvent) ? size() : FExplicitSize;
        // The difference between width and l.Width is the total inset, which stays the same when
        // the panel shrinks. With an explicit width of 200, insets of 8 and Left at 4, Right
        // becomes 196 whatever the panel's present width. Wrapping within the fitted width instead
        // would let each fit narrow the next.
        l.Right = l.Left + explicitSize.width() - (width() - l.Width());
        l.Bottom = l.Top + explicitSize.height() - (height() - l.Height());
    }
    QList<QWidget *> placed;
    QList<QSize> sizes;
    for (QWidget *child : FControlList) {
        if (child->isHidden())
            continue;
        // Hidden children are left out of both lists alike, so the positions can be matched by
        // index and no gap appears in the flow.
        placed.append(child);
        sizes.append(outerBox(child).size());
    }
    const QList<QPoint> positions = FlowLayout(l, FFlowStyle, FAutoWrap, sizes);
    for (qsizetype i = 0; i < placed.size(); ++i)
        placeOuter(placed[i], QRect(positions[i], sizes[i]));
}

bool TLitePanel::AdjustSize()
{
    if (!FAutoSize || !isVisible())
        return false;
    const TRect l = AdjustedClientRect();
    QList<TAlignItem> items = AlignItems();
    if (FFlowPanelStyle) {
        // The flow has placed every child; each reaches out from the corner.
        for (TAlignItem &item : items) {
            item.Align = alNone;
            item.Anchors = DefaultAnchors;
        }
    }
    QSize fit = AlignFitSize(l, items);
    // An aligned panel has its size along the side set by its parent, so only the other axis is
    // fitted, and with alClient neither is. -1 keeps the present extent.
    switch (Align()) {
    case alTop:
    case alBottom:
        fit.setWidth(-1);
        break;
    case alLeft:
    case alRight:
        fit.setHeight(-1);
        break;
    case alClient:
        fit = QSize(-1, -1);
        break;
    case alNone:
        break;
    }
    // The fit describes the inner rectangle, so the insets are added back: 150 with insets of 8
    // gives 158.
    const QSize target(fit.width() < 0 ? width() : fit.width() + width() - l.Width(),
                       fit.height() < 0 ? height() : fit.height() + height() - l.Height());
    if (target == size())
        return false;
    // The flag tells resizeEvent that this size is the panel's own, so FExplicitSize is not
    // overwritten.
    const Guard guard(FAutoSizing);
    resize(target);
    return true;
}

bool TLitePanel::IsControl(const QObject *object) const
{
    // The widget test must come first, as the cast relies on it.
    return object->isWidgetType() && object->parent() == this && !static_cast<const QWidget *>(object)->isWindow();
}

void TLitePanel::ControlListChanging(QObject *control, bool inserting)
{
    if (inserting && IsControl(control)) {
        auto *widget = static_cast<QWidget *>(control);
        // A child can be reported more than once, by ChildAdded and by the check in eventFilter,
        // but must appear in the list once.
        if (!FControlList.contains(widget))
            FControlList.append(widget);
    } else {
        // Only addresses are compared, because a child reported as removed may already be in its
        // destructor and no longer be a complete widget. Its record goes as well, so that a later
        // object at the same address does not inherit its anchors.
        FControlList.removeIf([control](QWidget *w) { return static_cast<QObject *>(w) == control; });
        FAnchorRecords.remove(control);
    }
    Realign();
}

bool TLitePanel::event(QEvent *e)
{
    const bool result = QWidget::event(e);
    switch (e->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(e)->child();
        // Windows are watched too: new window flags can turn one into a
        // control and back.
        if (child->isWidgetType())
            child->installEventFilter(this);
        ControlListChanging(child, true);
        break;
    }
    case QEvent::ChildRemoved:
        ControlListChanging(static_cast<QChildEvent *>(e)->child(), false);
        break;
    case QEvent::Show:
        // Only a showing panel sizes itself, so showing re-evaluates it.
        Realign();
        break;
    default:
        break;
    }
    return result;
}

bool TLitePanel::eventFilter(QObject *watched, QEvent *e)
{
    // The filter stays installed when a child moves to another parent, so events from former
    // children have to be ignored here.
    if (watched->parent() == this) {
        switch (e->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Resize:
        case QEvent::Move: {
            // Window flags change without a notice to the parent, so a
            // child's membership is checked whenever it changes in view.
            const bool listed = FControlList.contains(static_cast<QWidget *>(watched));
            if (IsControl(watched) != listed)
                ControlListChanging(watched, !listed);
            else if (listed && e->type() != QEvent::ParentChange)
                Realign();
            break;
        }
        case QEvent::DynamicPropertyChange:
            // Qt sends this event for dynamic properties only; a change to a declared property
            // does not arrive here.
            if (IsControl(watched)
                && isLayoutProperty(static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName()))
                Realign();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TLitePanel::resizeEvent(QResizeEvent *e)
{
    if (!FAutoSizing)
        FExplicitSize = size();
    // Children placed from outside since the last alignment were placed in
    // the old size; a hidden panel learns of its resizes only now.
    RecordAnchors(FLastLayoutSize);
    // A resize from outside wraps the flow within the new size, then the
    // panel fits itself around the result; its own fitting does not recurse.
    if (FAutoSize && FAutoWrap && !FAligning && !FAutoSizing) {
        // With AutoSize off, FlowControls uses the real client rectangle and the AdjustSize inside
        // AlignControls does nothing. The call after it then fits the panel, and the resize event
        // this raises takes the other branch because FAutoSizing is set.
        FAutoSize = false;
        AlignControls();
        FAutoSize = true;
        AdjustSize();
    } else {
        AlignControls();
    }
    QWidget::resizeEvent(e);
}

void TLitePanel::paintEvent(QPaintEvent *)
{
    TLitePaint paint;
    paint.ParentImage = FTransparent;
    // A transparent panel, or one that follows its parent's colour, passes Color() in place of
    // FColorEnd, so the end colour no longer has an effect.
    paint.Background = BackgroundPass(FAppearance, Color(), (FTransparent || FParentColor) ? Color() : FColorEnd,
                                      FColorFrame);
    paint.Background.Fill = !FTransparent;
    paint.TextColor = FontColor();
    paint.ShowCaption = FShowCaption;
    TGlyphRules rules;
    rules.PanelTopRows = true;
    const TCaptionLayout layout =
        LayoutCaption(font(), this, TRect{0, 0, width(), height()}, FCaption, FImage.size(), FAppearance, rules, 0);
    QPainter canvas(this);
    PaintControl(canvas, *this, paint, FImage, layout, FCaption, FAppearance.WordWrap);
}

void TLitePanel::SetBevelOuter(TBevelCut value)
{
    if (FBevelOuter == value)
        return;
    // The bevel is part of the inset in AdjustedClientRect, so the children have to be placed
    // again as well as the panel repainted.
    FBevelOuter = value;
    Realign();
    update();
}

void TLitePanel::SetBevelInner(TBevelCut value)
{
    if (FBevelInner == value)
        return;
    FBevelInner = value;
    Realign();
    update();
}

TColor TLitePanel::Color() const
{
    // The parent's colour is looked up at each call and not stored, so a change there shows at the
    // next repaint.
    return FParentColor ? ParentColorOf(this) : FColor;
}

void TLitePanel::SetColor(TColor value)
{
    // Setting the colour already held in FColor still matters while the panel follows its parent,
    // as it ends the following.
    if (FColor == value && !FParentColor)
        return;
    FColor = value;
    FParentColor = false;
    // These children take their colour from the panel when they paint and would otherwise keep
    // showing the old one.
    for (QWidget *child : FControlList) {
        if (child->property("ParentColor").toBool())
            child->update();
    }
    update();
}

void TLitePanel::SetColorEnd(TColor value)
{
    // This must be worked out before SetParentColor clears the flag it looks at.
    const bool changed = FColorEnd != value || FParentColor;
    FColorEnd = value;
    SetParentColor(false);
    if (changed)
        update();
}

void TLitePanel::SetColorFrame(TColor value)
{
    if (FColorFrame == value)
        return;
    FColorFrame = value;
    update();
}

void TLitePanel::SetGlyph(const QImage &value)
{
    FImage = value;
    update();
}

void TLitePanel::SetParentColor(bool value)
{
    if (FParentColor == value)
        return;
    // The colour shown so far is kept as the panel's own, so ending the link to the parent does
    // not change its look.
    if (!value)
        FColor = ParentColorOf(this);
    FParentColor = value;
    update();
}

void TLitePanel::SetTransparent(bool value)
{
    if (FTransparent == value)
        return;
    FTransparent = value;
    update();
}

void TLitePanel::SetWordWrap(bool value)
{
    if (FAppearance.WordWrap == value)
        return;
    FAppearance.WordWrap = value;
    update();
}

void TLitePanel::SetFlowPanelStyle(bool value)
{
    if (FFlowPanelStyle == value)
        return;
    // Turning the flow off does not bring back the earlier bounds; AlignLayout starts from the
    // geometry the flow left.
    FFlowPanelStyle = value;
    Realign();
}

void TLitePanel::SetAutoWrap(bool value)
{
    if (FAutoWrap == value)
        return;
    // This also decides whether resizeEvent lays out within the new size before fitting the panel.
    FAutoWrap = value;
    Realign();
}

void TLitePanel::SetFlowStyle(TFlowStyle value)
{
    if (FFlowStyle == value)
        return;
    FFlowStyle = value;
    Realign();
}

void TLitePanel::SetCaption(const QString &value)
{
    if (FCaption == value)
        return;
    // AutoSize measures children and not the caption, so a repaint is enough.
    FCaption = value;
    update();
}

void TLitePanel::SetShowCaption(bool value)
{
    if (FShowCaption == value)
        return;
    FShowCaption = value;
    update();
}

void TLitePanel::SetBevelWidth(int value)
{
    if (FAppearance.BevelWidth == value)
        return;
    // The width counts once for each bevel that is cut: going from 1 to 3 with both cut moves
    // every edge inwards by 4.
    FAppearance.BevelWidth = value;
    Realign();
    update();
}

void TLitePanel::SetBorderWidth(int value)
{
    if (FBorderWidth == value)
        return;
    FBorderWidth = value;
    Realign();
    update();
}

void TLitePanel::SetAutoSize(bool value)
{
    if (FAutoSize == value)
        return;
    // Turning it on fits a visible panel at once and a hidden one when it is shown. Turning it off
    // leaves the panel at its fitted size and does not return to FExplicitSize.
    FAutoSize = value;
    Realign();
}

