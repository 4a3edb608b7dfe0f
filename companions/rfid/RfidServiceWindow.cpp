/*
 * Makes up a tag at each timeout of one timer, numbers it with a running count and shows it. The
 * timer's active state is the sole record of whether reading is on; startReading and stopReading
 * switch it. A change of the timer or of the count has to be followed by showState, which writes
 * the status text and enables just one of the start and stop buttons.
 */
#include "RfidServiceWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

RfidServiceWindow::RfidServiceWindow(bool autoStart, int intervalMs, QWidget *parent)
    : QWidget(parent)
    , m_reader(new QTimer(this))
    , m_state(new QLabel(this))
    , m_lastTag(new QLabel(this))
    , m_start(new QPushButton(QStringLiteral("읽기시작"), this))
    , m_stop(new QPushButton(QStringLiteral("읽기정지"), this))
{
    setWindowTitle(QStringLiteral("id900_dservice"));
    setFont(QFont(QStringLiteral("맑은 고딕"), 9));
    m_reader->setInterval(intervalMs);
    connect(m_reader, &QTimer::timeout, this, &RfidServiceWindow::readTag);
    connect(m_start, &QPushButton::clicked, this, &RfidServiceWindow::startReading);
    connect(m_stop, &QPushButton::clicked, this, &RfidServiceWindow::stopReading);
    auto *clear = new QPushButton(QStringLiteral("지우기"), this);
    // Clearing leaves the timer alone: reading goes on if it was on, and the next tag is number 1
    // again.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_tagsRead = 0;
        m_lastTag->clear();
        showState();
    });

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("상태"), this), 0, 0);
    layout->addWidget(m_state, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("최근 태그"), this), 1, 0);
    layout->addWidget(m_lastTag, 1, 1, 1, 2);
    layout->setRowStretch(2, 1);
    layout->addWidget(m_start, 3, 0);
    layout->addWidget(m_stop, 3, 1);
    layout->addWidget(clear, 3, 2);
    layout->setColumnStretch(1, 1);
    // Keeps room for a tag while the label is still empty.
    m_lastTag->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("E200 0000 0000 0000")));

    layout->setContentsMargins(16, 14, 16, 14);
    layout->setVerticalSpacing(10);

    if (autoStart)
        startReading();
    // Needed without autoStart too, since the status text and the buttons have not been set by
    // then.
    showState();
    resize(sizeHint().expandedTo(QSize(380, 150)));
}

bool RfidServiceWindow::isReading() const
{
    return m_reader->isActive();
}

// The count is not reset, so the tags go on from the last number after a stop.
void RfidServiceWindow::startReading()
{
    m_reader->start();
    showState();
}

void RfidServiceWindow::stopReading()
{
    // Taken before the stop, after which isReading is false. The signal thus goes out only when
    // reading really ended, not for a stop while idle.
    const bool wasReading = isReading();
    m_reader->stop();
    showState();
    if (wasReading)
        emit readingStopped();
}

void RfidServiceWindow::readTag()
{
    ++m_tagsRead;
    // The count is written as 12 hexadecimal digits filled up with zeros, and toUpper raises the
    // letters among them: the 26th tag reads "E200 00000000001A".
    m_lastTag->setText(QStringLiteral("E200 %1").arg(m_tagsRead, 12, 16, QLatin1Char('0')).toUpper());
    showState();
}

void RfidServiceWindow::showState()
{
    m_state->setText(isReading() ? QStringLiteral("읽는 중 (%1개)").arg(m_tagsRead)
                                 : QStringLiteral("읽기 정지됨 (%1개)").arg(m_tagsRead));
    m_start->setEnabled(!isReading());
    m_stop->setEnabled(isReading());
}
