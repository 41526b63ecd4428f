/*
 * Settles which inputs a module gets and loads the still ones. fitInputs works on the argument
 * strings and may fill the list; loadStillInputs then turns each string into a picture at the same
 * position.
 */
#include "render/module_inputs.h"

namespace tools {

bool fitInputs(const PluginSetup& setup, std::vector<std::string>* inputs, std::string* usageError) {
    const host::ModuleTraits& traits = setup.traits;
    // Only an empty list is filled. A mixer given one input is not topped up with the test picture
    // and is refused below.
    if (inputs->empty() && traits.minInputs > 0) inputs->assign(traits.minInputs, kTestPictureInput);
    if (host::acceptsInputCount(traits, inputs->size())) return true;
    if (traits.maxInputs == 0) {
        *usageError = "'" + setup.name + "' is a source and takes no input, got '" + inputs->front() + "'";
        return false;
    }
    *usageError = std::string("the ") + host::moduleKindName(traits.kind) + " '" + setup.name + "' takes " +
                  host::inputCountText(traits) + ", got " + std::to_string(inputs->size());
    return false;
}

Picture testPictureFor(std::size_t position, int width, int height) {
    // Positions count from 0, so 1 is the second input.
    return position == 1 ? makeTurnedTestPicture(width, height) : makeTestPicture(width, height);
}

bool loadStillInputs(const std::vector<std::string>& inputs, PictureSize given, PictureSize fallback,
                     std::vector<Picture>* pictures, std::string* error) {
    // Files are loaded first because the size of the test pictures may depend on the first of
    // them.
    pictures->assign(inputs.size(), Picture());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (!isTestPictureInput(inputs[i]) && !loadPicture(inputs[i], &(*pictures)[i], error)) return false;
    PictureSize size = given.width ? given : fallback;
    // With an 800x600 photo first and "@test" second, the test picture becomes 800x600. With
    // "@test" first, `fallback` is used even if a file follows. Files keep their own size,
    // whatever `given` says.
    if (!given.width && !inputs.empty() && !isTestPictureInput(inputs[0]))
        size = PictureSize{pictures->front().width, pictures->front().height};
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (isTestPictureInput(inputs[i])) (*pictures)[i] = testPictureFor(i, size.width, size.height);
    return true;
}

}  // namespace tools
