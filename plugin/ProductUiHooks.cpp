/*
 * Wires the UI library's teardown to the last controller leaving the user list; the first-user
 * hook is empty because nothing is built at registration.
 */
#include "plugin/ProductUiHooks.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "wrapperlib/Editor/JuceGuiUserList.h"

namespace Meridane {
namespace Product {

using JuceMeridaneLib::ALookAndFeel;
using JuceMeridaneLib::MeridaneImageManager;

void InstallProductUiHooks()
{
    WrapperLib::JuceGuiUserList::SetHooks([] {},
                                          [] {
                                              // Without the check, a session that never built an
                                              // editor would call into JUCE for nothing; the
                                              // default is reset before the object it points at is
                                              // deleted.
                                              if (CSingleton<ALookAndFeel>::HasInstance())
                                                  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
                                              CSingleton<ALookAndFeel>::DestroyInstance();
                                              CSingleton<MeridaneImageManager>::DestroyInstance();
                                          });
}

}  // namespace Product
}  // namespace Meridane
