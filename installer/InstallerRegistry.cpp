/*
 * Ties a registry change to a scope, so that leaving it without a commit drops the writes.
 */
#include "InstallerRegistry.h"

ERegistryError::ERegistryError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

TRegistryChange::TRegistryChange(TInstallerRegistry &registry) : m_registry(registry)
{
    m_registry.beginChange();
}

TRegistryChange::~TRegistryChange()
{
    if (m_open)
        m_registry.discardChange();
}

void TRegistryChange::commit()
{
    // Cleared first, so a commitChange that throws is not followed by discardChange.
    m_open = false;
    m_registry.commitChange();
}

void TRegistryChange::discard()
{
    if (m_open)
        m_registry.discardChange();
    m_open = false;
}
