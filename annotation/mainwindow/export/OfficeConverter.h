#pragma once
// Converts documents with the office suite's headless converter: the program is started
// with an argument list (never through a shell), with a private profile that later
// conversions reuse, and writes into a private output folder. A conversion that outlasts
// the time limit has its whole process group killed.

#include <QString>

class OfficeConverter {
public:
    static constexpr int kDefaultTimeoutMs = 60000;

    OfficeConverter();

    // The converter program; by default "soffice" on the PATH.
    void SetProgram(const QString& program) { program_ = program; }
    const QString& Program() const { return program_; }
    // The profile folder; by default "InkoraOffice" in the private temp folder.
    void SetProfileFolder(const QString& folder) { profile_ = folder; }
    void SetTimeout(int ms) { timeoutMs_ = ms; }
    // Whether the program can be found.
    bool IsAvailable() const;

    // Converts source into format ("pdf", "pptx", "docx", "ppt", "doc"...), written in
    // outputFolder (made private when missing). The written file, empty when the program is
    // missing, fails, writes nothing or runs out of time.
    QString Convert(const QString& source, const QString& format, const QString& outputFolder) const;
    QString ConvertToPdf(const QString& source, const QString& outputFolder) const
    {
        return Convert(source, QStringLiteral("pdf"), outputFolder);
    }
    // Whether the last conversion was stopped for its time.
    bool TimedOut() const { return timedOut_; }
    // Kills every conversion still running in this process; they return nothing. Also run
    // at exit, so that a conversion on a worker thread does not outlive the program.
    static void StopAll();

private:
    QString ProfileFolder() const;

    QString program_;
    QString profile_;
    int timeoutMs_ = kDefaultTimeoutMs;
    mutable bool timedOut_ = false;
};
