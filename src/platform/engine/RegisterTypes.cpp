/*
 * Registers the engine's types with the type system, each under a fixed name starting with
 * "Engine.". The whole list runs once per process, however often and from whichever threads
 * RegisterTypes is called. A type listed here needs its full definition, which is why the headers
 * above are included.
 */
#include "platform/engine/RegisterTypes.h"

#include <mutex>

#include "platform/engine/Animator.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Assets.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/BoneAnimation.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ping.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Texture.h"
#include "platform/engine/VideoPlayer.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

void RegisterTypes() {
    static std::once_flag once;
    // Concurrent callers wait until the list is finished, so on return all the types are
    // registered. If a registration throws, the exception reaches the caller and the next call
    // starts again from the top.
    std::call_once(once, [] {
        Register<GameObject>("Engine.GameObject");
        // Listed ahead of MeshFilter and MeshCollider, whose Bind functions name it as their base.
        Register<Component>("Engine.Component");
        Register<Transform>("Engine.Transform");
        Register<TextAsset>("Engine.TextAsset");
        Register<Prefab>("Engine.Prefab");
        Register<Texture2D>("Engine.Texture2D");
        Register<RenderTexture>("Engine.RenderTexture");
        Register<Sprite>("Engine.Sprite");
        Register<Shader>("Engine.Shader");
        Register<ShaderVariantCollection>("Engine.ShaderVariantCollection");
        Register<AudioClip>("Engine.AudioClip");
        Register<FontAsset>("Engine.FontAsset");
        Register<AssetBundleManifest>("Engine.AssetBundleManifest");
        Register<AssetBundle>("Engine.AssetBundle");
        Register<BoxCollider>("Engine.BoxCollider");
        Register<BoneAnimationState>("Engine.BoneAnimationState");
        Register<BoneAnimation>("Engine.BoneAnimation");
        // Unlike the mesh types, Ping is no Component: its Bind names no base and offers three
        // read-only values.
        Register<Ping>("Engine.Ping");
        Register<Animator>("Engine.Animator");
        Register<AudioSource>("Engine.AudioSource");
        Register<SpriteRenderer>("Engine.SpriteRenderer");
        Register<Material>("Engine.Material");
        Register<Camera>("Engine.Camera");
        Register<VideoClip>("Engine.VideoClip");
        Register<VideoPlayer>("Engine.VideoPlayer");
        Register<MeshFilter>("Engine.MeshFilter");
        Register<MeshCollider>("Engine.MeshCollider");
        Register<Renderer>("Engine.Renderer");
    });
}

}  // namespace engine
