#include "shell/formlist.h"

#include "common/ui/registry.h"

void registerForms()
{
    [[maybe_unused]] ui::FormRegistry& r = ui::forms();
}
