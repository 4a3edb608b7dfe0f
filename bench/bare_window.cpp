// The baseline of the start-up benchmark: a bare Qt program that shows one
// empty window and says so on standard output once it has been painted.
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class EmptyWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_reported) {
            m_reported = true;
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
        }
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(480, 320);
    window.show();
    return app.exec();
}
