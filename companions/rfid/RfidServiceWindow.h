#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// The reader service's window: starts and stops the reading of tags, which
// here a timer makes up, and shows what was read.
class RfidServiceWindow : public QWidget
{
    Q_OBJECT
public:
    // Reading starts at once when autoStart is set, every intervalMs.
    RfidServiceWindow(bool autoStart, int intervalMs, QWidget *parent = nullptr);

    bool isReading() const;

signals:
    void readingStopped();

private:
    void startReading();
    void stopReading();
    void readTag();
    void showState();

    QTimer *m_reader;
    QLabel *m_state;
    QLabel *m_lastTag;
    QPushButton *m_start;
    QPushButton *m_stop;
    int m_tagsRead = 0;
};
