#pragma once
// The single instance of a process-wide object (the log, the resource search, the framework's
// registries).
//
//   class CLog : public CSingleton<CLog> { ... };
//   CSingleton<CLog>::GetInstance()->Log(kLogGui, 3, "text");
//
// Every module (plug-in, engine library, host program) compiles this header itself and, with
// hidden visibility, gets its own instance of each T: nothing is shared between modules.
//
// GetInstance may be called from any thread: the instance is created once, on first use, under
// the type's own mutex; afterwards the pointer is read without locking. DestroyInstance deletes
// the instance (a later GetInstance creates a fresh one); the caller makes sure no other thread
// is still using it. An instance still alive when the module is unloaded is deleted then.

#include <atomic>
#include <mutex>

namespace Meridane {

template <typename T>
class CSingleton
{
public:
    // The instance, created on first call; never null.
    static T* GetInstance()
    {
        T* instance = sInstance.mPointer.load(std::memory_order_acquire);
        if (instance != nullptr)
            return instance;
        std::lock_guard<std::mutex> lock(sMutex);
        instance = sInstance.mPointer.load(std::memory_order_relaxed);
        if (instance == nullptr)
        {
            instance = new T();
            sInstance.mPointer.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // The instance when one exists, else null (nothing is created).
    static T* FindInstance() { return sInstance.mPointer.load(std::memory_order_acquire); }

    // True while an instance exists (creates none).
    static bool HasInstance() { return FindInstance() != nullptr; }

    // Deletes the instance, if any, and clears the pointer.
    static void DestroyInstance()
    {
        if (sInstance.mPointer.load(std::memory_order_acquire) == nullptr)
            return;
        std::lock_guard<std::mutex> lock(sMutex);
        T* instance = sInstance.mPointer.exchange(nullptr, std::memory_order_acq_rel);
        delete instance;
    }

    virtual ~CSingleton() = default;

protected:
    CSingleton() = default;
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

private:
    // Owning holder: deletes an instance still alive when the module is unloaded.
    struct Holder
    {
        constexpr Holder() = default;
        ~Holder() { delete mPointer.exchange(nullptr); }
        std::atomic<T*> mPointer{nullptr};
    };

    static inline Holder sInstance;
    static inline std::mutex sMutex;
};

}  // namespace Meridane
