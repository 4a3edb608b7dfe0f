#pragma once

class QString;

// The RFID reader service beside the shell at POS counters.

// Writes the service's settings file MI900RWICFG.ini into the application
// folder AppPath (with its trailing separator) when there is none; a file
// that exists is never changed.
void CreateRfidSettingsFile(const QString &AppPath);

// Presses the "읽기정지" button of the service's window, which stops its
// reading; without the window nothing happens.
void StopRfidReading();

// Ends the current user's service program by name, then waits a moment for
// it to let go of the reader.
void KillRfidService();
