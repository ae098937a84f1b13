#pragma once
// Every way a picture file comes into a lesson: Import File, a background page, a picture
// page, Insert pictures and a picture object given the file's name.

#include "EditDoc.h"

#include "PenNodeFactory.h"

#include <QString>

#include <functional>
#include <vector>

struct PictureWay {
    const char* name;
    std::function<void(EditDoc&, const QString& file)> take;
};

inline std::vector<PictureWay> PictureWays()
{
    return {
        {"Import File", [](EditDoc& d, const QString& file) { d.ImportFiles({file}); }},
        {"background page", [](EditDoc& d, const QString& file) {
             d.backgroundFiles = {file};
             d.NewBackgroundPages();
         }},
        {"picture page", [](EditDoc& d, const QString& file) { d.NewImagePage(file); }},
        {"Insert pictures", [](EditDoc& d, const QString& file) {
             d.answers.push_back({file});
             d.InsertPictures();
         }},
        {"picture object", [](EditDoc& d, const QString& file) {
             auto object = CreatePenNode(PenNodeType::Image);
             QString path = file;
             object->SetProperty(8, {&path});
             d.Add(std::move(object));
         }},
    };
}
