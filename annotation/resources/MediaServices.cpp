#include "MediaServices.h"

#include "Sound.h"

CMediaServices::~CMediaServices()
{
    ::StopSound();
}

void CMediaServices::PlaySoundFile(const QString& path)
{
    ::PlaySoundFile(path);
}

bool CMediaServices::IsSoundFinished() const
{
    return ::IsSoundFinished();
}

void CMediaServices::StopSound()
{
    ::StopSound();
}
