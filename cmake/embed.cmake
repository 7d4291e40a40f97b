# Embeds files into a target as read-only byte ranges through the assembler's .incbin,
# which costs no compile time however large the file is. For a symbol NAME the C++ side
# declares: extern "C" const unsigned char vx_embed_NAME[], vx_embed_NAME_end[];
function(vx_embed target symbol file)
  set(asm "${CMAKE_BINARY_DIR}/embed/${symbol}.S")
  file(WRITE "${asm}.in"
".section .rodata\n.global vx_embed_${symbol}\n.global vx_embed_${symbol}_end\n.balign 16\n\
vx_embed_${symbol}:\n.incbin \"${file}\"\nvx_embed_${symbol}_end:\n.byte 0\n\
.section .note.GNU-stack,\"\",@progbits\n")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}" GENERATED TRUE)
  target_sources(${target} PRIVATE "${asm}")
endfunction()

# Everything core embeds; the generated pictures come from tools/ (target vx_assets).
function(vx_core_embeds target)
  foreach(font RedHatText:red-hat-text/RedHatText_400Regular.ttf
                Bangers:bangers/400Regular/Bangers_400Regular.ttf
                BebasNeue:bebas-neue/400Regular/BebasNeue_400Regular.ttf)
    string(REPLACE ":" ";" parts "${font}")
    list(GET parts 0 name)
    list(GET parts 1 rel)
    if(NOT EXISTS "${VX_FONTS_DIR}/${rel}")
      message(FATAL_ERROR "Lettering font ${VX_FONTS_DIR}/${rel} is missing: run scripts/setup")
    endif()
    vx_embed(${target} font_${name} "${VX_FONTS_DIR}/${rel}")
  endforeach()
  if(TARGET vx_assets)
    add_dependencies(${target} vx_assets)
    target_include_directories(${target} PRIVATE ${VX_ASSETS_DIR})  # generated_assets.h
    foreach(asset ${VX_GENERATED_ASSETS})
      string(REPLACE ":" ";" parts "${asset}")
      list(GET parts 0 name)
      list(GET parts 1 path)
      vx_embed(${target} ${name} "${path}")
    endforeach()
  endif()
endfunction()
