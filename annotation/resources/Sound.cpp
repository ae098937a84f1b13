/*
 * Plays one sound at a time, held in a function-local static. PlaySoundFile copies the file into a
 * private temp folder, then replaces the current Sound, which stops the previous one. Each Sound
 * takes its backend from the test maker when one is set, otherwise from the media module.
 */
#include "Sound.h"

#include "FeatureModules.h"
#include "Folders.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::function<std::unique_ptr<ISoundBackend>()>& BackendMaker()
{
    static std::function<std::unique_ptr<ISoundBackend>()> make;
    return make;
}

std::unique_ptr<Sound>& Current()
{
    static std::unique_ptr<Sound> current;
    return current;
}

} // namespace

Sound::Sound()
{
    // Without the media module nothing plays; the sound still counts as started.
    if (BackendMaker())
        backend_ = BackendMaker()();
    else if (IMediaModule* media = MediaModule())
        backend_ = media->NewSoundBackend();
}

Sound::~Sound() = default;

void Sound::Play(const QString& file)
{
    if (backend_)
        backend_->Play(file);
    started_ = true;
}

QString CopyToTempFiles(const QString& path)
{
    const QString temp = PrivateTempFolder();
    // With no temp folder or no regular file, the copy is empty; PlaySoundFile then stops the
    // current sound and starts nothing.
    if (temp.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const QString folder = JoinPath(temp, QStringLiteral("TempFiles"));
    if (!EnsurePrivateFolder(folder))
        return {};
    // Only the last name of the stored path: the copy cannot land outside the folder.
    const QString name = PlainFileName(path);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    const QString copy = JoinPath(folder, name);
    const QFileInfo source(path), target(copy);
    // When the path already is the copy, it is played where it lies.
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return copy;
    // QFile::copy does not overwrite, so an older copy is removed first.
    QFile::remove(copy);
    return QFile::copy(path, copy) ? copy : QString();
}

void PlaySoundFile(const QString& path)
{
    const QString copy = CopyToTempFiles(path);
    // The previous sound stops even when the new one cannot be copied.
    Current().reset();
    if (copy.isEmpty())
        return;
    Current() = std::make_unique<Sound>();
    Current()->Play(copy);
}

void StopSound()
{
    Current().reset();
}

bool IsSoundPlaying()
{
    return Current() && Current()->IsPlaying();
}

bool IsSoundFinished()
{
    return Current() && Current()->HasEnded();
}

void SetSoundBackendForTests(std::function<std::unique_ptr<ISoundBackend>()> make)
{
    BackendMaker() = std::move(make);
}
