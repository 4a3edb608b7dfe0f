// The baseline of the start-up benchmark: a bare Qt program that shows a
// login window of the same make as the shell's (a 480x265 picture, labels,
// two line edits, a date edit and two buttons, laid out by hand in a dialog
// of the same size) and says so on standard output once it has been painted,
// marked as the shell marks it: when the outer event that held the first
// paint events returns.
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cstdio>

namespace {

class BareLogin : public QDialog
{
public:
    BareLogin()
    {
        setWindowTitle(QStringLiteral("Login"));
        setFixedSize(482, 322);
        auto *title = new QLabel(QStringLiteral("Login"), this);
        title->setGeometry(1, 1, 480, 30);

        QPixmap picture(480, 265);
        QPainter painter(&picture);
        QLinearGradient shade(0, 0, 0, 265);
        shade.setColorAt(0, QColor(0x3A, 0x5F, 0x8F));
        shade.setColorAt(1, QColor(0xE8, 0xEE, 0xF5));
        painter.fillRect(picture.rect(), shade);
        painter.end();
        auto *image = new QLabel(this);
        image->setGeometry(1, 31, 480, 265);
        image->setPixmap(picture);

        auto *date = new QDateEdit(QDate::currentDate(), this);
        date->setCalendarPopup(true);
        date->setGeometry(134, 106, 200, 37);
        auto *user = new QLineEdit(this);
        user->setPlaceholderText(QStringLiteral("User ID"));
        user->setGeometry(134, 152, 200, 37);
        auto *password = new QLineEdit(this);
        password->setEchoMode(QLineEdit::Password);
        password->setGeometry(134, 197, 200, 37);
        auto *login = new QPushButton(QStringLiteral("LOGIN"), this);
        login->setGeometry(348, 105, 101, 130);
        auto *save = new QPushButton(this);
        save->setCheckable(true);
        save->setGeometry(132, 250, 28, 28);
        auto *saveLabel = new QLabel(QStringLiteral("Save ID"), this);
        saveLabel->setGeometry(161, 250, 120, 28);
        auto *status = new QLabel(this);
        status->setGeometry(1, 296, 480, 25);
        user->setFocus();
    }
};

class BareApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_reported)
            return QApplication::notify(receiver, event);
        if (event->type() == QEvent::Paint && receiver->isWidgetType())
            m_paintSeen = true;
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        if (--m_depth == 0 && m_paintSeen) {
            m_reported = true;
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
        }
        return result;
    }

private:
    bool m_reported = false;
    bool m_paintSeen = false;
    int m_depth = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    BareApplication app(argc, argv);
    BareLogin window;
    window.show();
    return app.exec();
}
