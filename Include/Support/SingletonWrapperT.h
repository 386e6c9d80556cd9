#pragma once

#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace Support
{

// Holds the one process-wide instance of a type service, the thread pool or the
// driver-manager characteristics. The process start-up installs the instance
// under its start-up lock before anything reads it; afterwards it is only read.
template <typename T>
class SingletonWrapperT
{
public:
    // Taking the instance while none is installed is a programming error.
    static T* GetInstance()
    {
        ORLEK_ASSERT(s_instance);
        return s_instance;
    }

    static bool HasInstance() { return nullptr != s_instance; }

    // Installs an instance (the wrapper owns it) and deletes the one installed before.
    static void SetInstance(T* in_instance)
    {
        T* previous = s_instance;
        s_instance = in_instance;
        if (previous != in_instance)
        {
            delete previous;
        }
    }

    // Deletes the installed instance, if any.
    static void Destroy() { SetInstance(nullptr); }

    // Gives up ownership of the installed instance without deleting it.
    static T* Release()
    {
        T* instance = s_instance;
        s_instance = nullptr;
        return instance;
    }

    static T* s_instance;
};

// A constant initialiser: no static-initialisation-order dependency.
template <typename T>
T* SingletonWrapperT<T>::s_instance = nullptr;

}  // namespace Support
}  // namespace Orlek
