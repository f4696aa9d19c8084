#pragma once
// The simple asset kinds a bundle holds: text, parsed templates, font files and the manifest.
// Each From... factory returns null on bad input; with `error` set it fills that instead of logging
// (the bundle adds its own file and asset names to the line), without it it logs an error itself.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

// Text or raw bytes (tables, localisation, opaque binary entries).
class TextAsset : public Object {
public:
    TextAsset(std::string name, std::string bytes);
    const std::string& GetText() const { return m_Bytes; }
    std::span<const uint8_t> Bytes() const { return {reinterpret_cast<const uint8_t*>(m_Bytes.data()), m_Bytes.size()}; }

private:
    std::string m_Bytes;
};

// A parsed JSON document, consumed by the template system.
class TemplateAsset : public Object {
public:
    TemplateAsset(std::string name, nlohmann::json document);
    const nlohmann::json& Document() const { return m_Document; }

    static std::unique_ptr<TemplateAsset> FromJson(std::string_view text, std::string name, std::string* error = nullptr);

private:
    nlohmann::json m_Document;
};

// A font file kept as bytes; the text renderer opens faces from them. Shared so that renderers can
// keep the bytes alive for as long as a face made from them exists.
class FontAsset : public Object {
public:
    FontAsset(std::string name, std::shared_ptr<const std::string> bytes);
    const std::shared_ptr<const std::string>& Bytes() const { return m_Bytes; }
    bool IsCollection() const;  // a TTC file, several faces picked by index

    // Checks the sfnt signature (TrueType, OpenType/CFF or a collection).
    static std::unique_ptr<FontAsset> FromBytes(std::string bytes, std::string name, std::string* error = nullptr);

private:
    std::shared_ptr<const std::string> m_Bytes;
};

// The platform manifest bundle's main asset: the names of every content bundle.
class AssetBundleManifest : public Object {
public:
    static constexpr const char* kAssetName = "AssetBundleManifest";

    AssetBundleManifest(std::string name, std::vector<std::string> bundles);
    const std::vector<std::string>& GetAllAssetBundles() const { return m_Bundles; }
    bool Contains(std::string_view bundle) const;

    // {"bundles": ["gamedatas", "textures", ...]}: unique, non-empty names.
    static std::unique_ptr<AssetBundleManifest> FromJson(std::string_view text, std::string name,
                                                         std::string* error = nullptr);
    std::string ToJson() const;

private:
    std::vector<std::string> m_Bundles;
};

}  // namespace engine
