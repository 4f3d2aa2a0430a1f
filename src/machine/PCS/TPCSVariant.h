// The shape every pressure-control strategy class shares: a kind base, a configuration of the
// variant (stored as the object's "Strategy") and the variant's implementation over it. The
// class names its stored type, its configuration's type and its strategy name in a traits
// struct; its registration makes the one object of the class and files it in the registry.
//
//     struct CFloatingNames {
//         static constexpr const char* type = "PCS_CPCSFabricThicknessStratFloating";
//         static constexpr const char* strategy = "Floating";
//     };
//     template <class Config> class CFloating : public CBaseFabricThickness::CBaseStrategy { ... };
//     class CPCSFabricThicknessStratFloating
//         : public TPCSVariant<CBaseFabricThickness, CFloatingNames, CNoFields, CFloating> {};
#pragma once

#include <memory>
#include <string>

#include "machine/PCS/CBasePCSStrategy.h"

namespace PCS {

// The configuration of a variant: attributes of its own (Fields::serialize) over the kind's
// base configuration.
template <class Names, class BaseConfig, class Fields>
class TStrategyConfig : public CBasePCSConfig, public Fields {
public:
    explicit TStrategyConfig(BaseConfig* base) : m_base(base) {}
    const char* getName() const override { return m_typeName.c_str(); }
    void serialize(SERI::ISerContext& context) override { Fields::serializeFields(context); }
    BaseConfig& base() const { return *m_base; }

private:
    const std::string m_typeName = std::string(Names::type) + "_CStrategyConfig";
    BaseConfig* m_base;
};

// A variant without attributes of its own.
struct CNoFields {
    void serializeFields(SERI::ISerContext&) {}
};

template <class Kind, class Names, class Fields, template <class> class Impl>
class TPCSVariant : public Kind {
public:
    using CStrategyConfig = TStrategyConfig<Names, typename Kind::CBaseConfig, Fields>;
    using CStrategyImpl = Impl<CStrategyConfig>;

    TPCSVariant()
        : m_config(std::make_unique<CStrategyConfig>(&this->getBaseConfig())),
          m_impl(std::make_unique<CStrategyImpl>(m_config.get()))
    {
        this->setStrategy(m_impl.get(), m_config.get());
    }
    ~TPCSVariant() override
    {
        m_impl.reset();
        m_config.reset();
    }

    const char* getName() const override { return Names::type; }
    const char* getStrategyName() const override { return Names::strategy; }
    CStrategyConfig& getStrategyConfig() const { return *m_config; }
    CStrategyImpl& getStrategyImpl() const { return *m_impl; }

private:
    std::unique_ptr<CStrategyConfig> m_config;
    std::unique_ptr<CStrategyImpl> m_impl;
};

}  // namespace PCS
