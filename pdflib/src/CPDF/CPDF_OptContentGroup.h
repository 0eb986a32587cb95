#pragma once
// View of an optional-content group (a layer): its name, intents and usage
// dictionary, a check of a group dictionary and a readable dump; plus the
// functions that read and write arrays of groups under a dictionary key.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_OptContentBase.h"
#include "CPDF/CPDF_OptContentUsage.h"
#include "GLOB/GLOB_Doc.h"

class CPDF_OptContentGroup : public CPDF_OptContentBase {
public:
    CPDF_OptContentGroup() = default;
    // A new group dictionary /Type /OCG /Name (name), in the document or, for
    // none, in the scratch document.
    CPDF_OptContentGroup(const std::string& name, const GLOB_Doc& doc);
    explicit CPDF_OptContentGroup(const GLOB_Object& obj) : CPDF_OptContentBase(obj) {}
    CPDF_OptContentGroup(const CPDF_OptContentGroup&) = default;
    CPDF_OptContentGroup& operator=(const CPDF_OptContentGroup&) = default;
    ~CPDF_OptContentGroup() = default;

    std::string GetName() const;
    void SetName(const std::string& name);

    bool HasIntent() const;
    std::vector<std::string> GetIntent() const;
    void SetIntent(const std::vector<std::string>& intents);
    void RemoveIntent();
    bool HasIntentValue(const std::string& intent) const;
    void AddIntentValue(const std::string& intent);
    void RemoveIntentValue(const std::string& intent);
    bool HasViewIntent() const { return HasIntentValue("View"); }
    bool HasDesignIntent() const { return HasIntentValue("Design"); }
    void AddViewIntent() { AddIntentValue("View"); }
    void AddDesignIntent() { AddIntentValue("Design"); }
    void RemoveViewIntent() { RemoveIntentValue("View"); }
    void RemoveDesignIntent() { RemoveIntentValue("Design"); }

    bool HasUsage() const;
    CPDF_OptContentUsage GetUsage() const;
    void SetUsage(const CPDF_OptContentUsage& usage);
    void RemoveUsage();

    static bool Validate(const GLOB_Object& obj, std::string& message);
    std::ostream& Dump(std::ostream& os) const override;
};

using CPDF_OptContentGroupList = std::vector<CPDF_OptContentGroup>;

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentGroupList& groups);

bool CPDF_IsValidIntentName(const std::string& name, std::string& message);
bool CPDF_IsValidIntentEntry(const GLOB_Object& entry, std::string& message);

// Arrays of groups under a dictionary key.
CPDF_OptContentGroupList CPDF_GroupsFromArray(const GLOB_Object& array);
CPDF_OptContentGroupList CPDF_ReadGroupArray(const GLOB_Object& dict, const std::string& key,
                                             const std::string& context);
GLOB_Object CPDF_MakeGroupArray(const CPDF_OptContentGroupList& groups, GLOB_Doc doc);
void CPDF_WriteGroupArray(const CPDF_OptContentGroupList& groups, GLOB_Object dict, const std::string& key);
