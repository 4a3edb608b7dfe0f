#pragma once

class QString;

// The RFID reader service beside the shell at POS counters.

// Writes the service's settings file MI900RWICFG.ini into the application
// folder AppPath (with its trailing separator) when there is none; a file
// that exists is never changed.
void CreateRfidSettingsFile(const QString &AppPath);
