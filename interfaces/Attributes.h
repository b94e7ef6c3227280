// The attributes of data formats (DFA) and buffer descriptors (BDA), and the codec's own parameters.
#pragma once

#include "interfaces/ICMUnknown.h"

// Every data format.
inline constexpr Attribute<DF_SignalStandard_t> DFA_SignalStandard{"58917AEA-6B6B-4646-9A38-98C94A392330"};
// The value's type is stated here beside the id, so code that uses the attribute need not choose
// one. These are compile-time constants, so nothing has to be set up at start-up.
inline constexpr Attribute<DF_ComponentType_t> DFA_ComponentType{"EA3E958F-23B2-4CB6-9D50-ED90985C8259"};
// Kept apart from the component type: an 8-bit luma sample may run from 16 to 235 or from 0 to
// 255, and its width does not tell which.
inline constexpr Attribute<DF_ComponentRangeType_t> DFA_ComponentRange{"992D0C01-3E0B-43DD-A56B-0FFB1D820056"};
inline constexpr Attribute<DF_ColorSpace_t> DFA_ColorSpace{"50C79019-90D3-4CC3-B86A-3BF9C73EB787"};
// Decides the samples per pixel: 4:2:2 has 2 and 4:2:0 has 1.5, so the size of a raw frame depends
// on it.
inline constexpr Attribute<DF_ChromaSubSampling_t> DFA_ChromaSubSampling{"7B89C324-C6B6-46DF-B5BD-5980CC4029F9"};
inline constexpr Attribute<_tqsBool> DFA_Compressed{"3A980B17-2411-40FB-8256-9365955C761D"};

// Compressed formats. Heights count the lines of one field.
inline constexpr Attribute<uint32_t> DFA_CompressionId{"9E6D6470-A514-4783-8C5C-5640CD8AFD93"};
inline constexpr TextAttribute DFA_CompressionName{"E76DD158-3E6D-4F6D-B292-BF5EFE7A8219"};
// Needed to turn a height in this group into frame lines: 540 lines in each of 2 fields are 1080,
// while with a single field the height is already that of the frame.
inline constexpr Attribute<uint32_t> DFA_FieldCount{"66ADC982-DFE7-4901-B642-C9300B06407F"};
inline constexpr Attribute<uint32_t> DFA_Width{"7E6B0544-B9FB-466E-B8D5-AE288F5F8D5A"};
inline constexpr Attribute<uint32_t> DFA_Height{"ACB31D13-4070-459B-8088-25A7FDE7D6A0"};
inline constexpr Attribute<DF_CompressedFrameType_t> DFA_CompressedFrameType{"6BF07A06-5C6E-45D0-BE70-81E90623711C"};
inline constexpr TextAttribute DFA_FamilyName{"054FA992-BF39-4D47-B76F-AC2240336951"};
inline constexpr Attribute<uint32_t> DFA_BitRate{"C802B519-4D11-43D8-AE95-95ED731A1081"};
inline constexpr Attribute<uint32_t> DFA_LineOffset{"1356CCD3-00A8-4EC4-8840-EBAF4956205D"};
inline constexpr Attribute<uint32_t> DFA_Field2LineOffset{"DF822D7A-D555-46D8-AF53-DD074482F4AE"};
inline constexpr Attribute<uint32_t> DFA_AuxFlag{"74965E20-C0E2-47AC-A222-48977C8165B3"};
inline constexpr Attribute<DF_FrameLayout_t> DFA_FrameLayout{"34998FE6-6430-423B-87DA-8B61D5F0CE56"};
inline constexpr Attribute<uint32_t> DFA_FirstActiveLine{"C2E45E65-41EA-4B18-A645-961FA43A6D49"};
inline constexpr Attribute<uint32_t> DFA_SecondFieldFirstLine{"FD01D0DB-88D7-4CBF-A363-904DEED773E4"};
inline constexpr Attribute<DF_CompressionType_t> DFA_CompressionType{"59C351BC-24E5-4DFB-B038-0BFC8DB8364F"};
inline constexpr Attribute<DF_CompressionFamilyEnum_t> DFA_CompressionFamily{"9CD01D5B-4CC2-4CD3-B717-48CA81CDFB3A"};
inline constexpr Attribute<DF_CompressionFactorLabelType_t> DFA_CompressionFactorLabel{
    "0B61EEF4-89E4-49ED-87FB-2018EB4633CF"};
inline constexpr Attribute<uint32_t> DFA_RasterHeight{"A632AC77-D7AF-4B1D-AD49-A5284AB2AC2C"};
inline constexpr Attribute<uint32_t> DFA_RasterWidth{"D21B0F12-A047-45C7-B7FC-D5F48A0BCB8F"};
inline constexpr Attribute<DF_AspectRatio_t> DFA_AspectRatio{"192692B3-D022-480B-83FE-004E005B7F03"};
inline constexpr Attribute<DF_ColorSiting_t> DFA_ColorSiting{"FE40E558-EC43-4783-B581-9586823E7185"};
inline constexpr Attribute<uint32_t> DFA_CodedWidth{"9CDE8E44-B677-47EA-BEFB-81B317444C3F"};
// H.264 codes whole macroblocks of 16 by 16 luma samples, so a coded size can exceed the
// picture's: 1080 lines in two fields are 540 each, which need 34 rows of 16, or 544 lines.
inline constexpr Attribute<uint32_t> DFA_CodedHeight{"59CB03C3-E1A1-43C2-81CA-09E1E366931A"};
// Profile and level are separate limits in H.264: the profile restricts the coding tools, the
// level such things as picture size and bit rate.
inline constexpr Attribute<DF_Profile_t> DFA_Profile{"F03672FD-DD57-43F9-85A6-6D38751F714F"};
inline constexpr Attribute<DF_Level_t> DFA_Level{"F3CCA96F-02BD-4835-918C-39144F17558C"};
inline constexpr Attribute<DF_BitRateType_t> DFA_BitRateType{"A3F48251-C6CC-4328-BA26-3A13DC2087A5"};
inline constexpr Attribute<uint32_t> DFA_GopLength{"5C72D3DB-F9C7-495B-B90E-5C284869FB2A"};
// A double, because rates such as 30000/1001, about 29.97, are not whole numbers. The stored value
// is rounded, so compare it with a tolerance.
inline constexpr Attribute<double> DFA_FrameRate{"F1BCB44A-EAAC-4C08-B5AA-4E1FB8F1EC8A"};
inline constexpr Attribute<uint32_t> DFA_PeakBitRate{"643DA082-1C1E-4EEE-A761-A198079CD2E5"};
inline constexpr Attribute<uint32_t> DFA_SecondBitRate{"0FE33945-7CCE-47D3-9A46-66C76190D44D"};
inline constexpr Attribute<uint32_t> DFA_PictureStateSize{"833B6F4B-94B8-4732-9477-F7DB6C0505BB"};
inline constexpr Attribute<uint32_t> DFA_MaxFrameSize{"D7DCEB23-F3EF-4CE7-92A3-C4B33EA38BB7"};

// Uncompressed formats.
inline constexpr Attribute<DF_ColorComponentOrder_t> DFA_ColorComponentOrder{"B8B83BA9-7866-42ED-9DE4-FC0D4FEC7A8B"};
inline constexpr Attribute<DF_Resolution_t> DFA_Resolution{"39464574-694D-4C3C-B134-0B638EFDD8AE"};
inline constexpr Attribute<DF_BufferFieldOrder_t> DFA_FieldOrder{"FB2DFB30-4717-4785-8976-F284687DA564"};
inline constexpr Attribute<DF_BufferLineOrientation_t> DFA_LineOrientation{"A41EC2D9-ADC8-4060-971A-318BF8BC292C"};
inline constexpr Attribute<DF_RasterGeometryType_t> DFA_RasterGeometry{"7A51203B-CC11-487E-B99A-37DC3BB203F2"};
inline constexpr Attribute<uint32_t> DFA_StoredLines{"41046D68-DFE5-4483-9A08-A373F15EC78D"};
inline constexpr Attribute<uint32_t> DFA_StoredWidth{"13D7BA76-D4B1-4F80-A88E-2C16A3A9B032"};

// Only the host knows what these mean. Each is named after the start of its id.
inline constexpr Attribute<uint32_t> DFA_Opaque4E1A{"4E1A0165-642D-433A-BBB5-A6718F8E1FB3"};
inline constexpr Attribute<uint32_t> DFA_Opaque05FD{"05FDA1C8-31D4-4414-8C4E-B57FFE241D5F"};
inline constexpr Attribute<uint32_t> DFA_OpaqueBA8D{"BA8D5128-1C5C-46AF-9E1E-8C90B38403FB"};
inline constexpr Attribute<uint32_t> DFA_Opaque6026{"602663CE-BC9D-4D8E-A0CE-BF6549476FD0"};
inline constexpr Attribute<uint32_t> DFA_Opaque65CE{"65CE5495-7808-4075-AF30-F416B7C27790"};
// A `_tqsBool`, like 53CF and C396 below; the other ids in this group carry 32-bit numbers.
inline constexpr Attribute<_tqsBool> DFA_Opaque6572{"6572968B-4D27-43DA-ADEA-C702D8230F5B"};
inline constexpr Attribute<_tqsBool> DFA_Opaque53CF{"53CFF8DB-99B1-4E01-BE8C-DFE319002B56"};
inline constexpr Attribute<uint32_t> DFA_Opaque49E7{"49E74F44-5DB1-4FBB-8A39-898E6E09EB1D"};
inline constexpr Attribute<uint32_t> DFA_OpaqueCCAB{"CCAB980E-B5F0-4A46-A355-ADBFEC38B117"};
inline constexpr Attribute<uint32_t> DFA_Opaque1744{"17441494-3856-4421-94A1-5CC2F0D2A5AD"};
inline constexpr Attribute<uint32_t> DFA_Opaque09C6{"09C6D291-A454-4B03-9DFB-8321322B936E"};
inline constexpr Attribute<_tqsBool> DFA_OpaqueC396{"C3966230-F68F-4604-9110-47555C3D54FC"};
inline constexpr Attribute<uint32_t> DFA_Opaque57D0{"57D0A982-B101-4B9E-BCBB-026F91FAFEC1"};

// Every buffer. The size is that of the data in an input buffer, and the capacity of an output buffer.
inline constexpr Attribute<void*> BDA_Data{"37842E6C-2E9C-4816-AF7E-5CD16E0C51CD"};
// Whoever reads this must know the buffer's direction. For an output buffer it is the room
// available, so the bytes that the encoder produced are found in the sizes further down, not here.
inline constexpr Attribute<uint32_t> BDA_BufferSize{"08196E30-2B73-4D95-8E52-C82B08CED66E"};
inline constexpr Attribute<BD_BufferStatus_t> BDA_Status{"14C33E88-6230-4F5B-B184-281D5ADAB241"};

// Uncompressed buffers. A pitch of 0 means packed lines; the gap is the bytes between two stored fields.
inline constexpr Attribute<uint32_t> BDA_LinePitch{"A4A58495-16B0-4F86-B444-63B092743512"};
// With 1920 pixels of 2 bytes, a packed line has 3840 bytes and the pitch may be given as 0. A
// field of 540 such lines takes 2,073,600 bytes, so the second stored field starts at 2,073,600
// plus the gap.
inline constexpr Attribute<uint32_t> BDA_FieldGap{"DB223540-7701-4B4B-B333-47E0B59BE5BA"};
inline constexpr Attribute<_tqsBool> BDA_ExtraLinesValid{"A6D702CF-5EAD-477C-B494-701323EC66AA"};
inline constexpr Attribute<_tqsBool> BDA_PassThroughFlag{"F40FD141-81E8-4307-A18A-176DA34163C2"};

// The encoder's output buffer. Both sizes are the bytes produced, and both offsets 0.
inline constexpr Attribute<uint32_t> BDA_FirstSize{"3138C9DF-CCB2-4EDA-BE25-F845D360F079"};
// The same number as the first size, not a further part: for 50,000 bytes of output both are
// 50,000, and adding them would count the output twice.
inline constexpr Attribute<uint32_t> BDA_SecondSize{"2F1D275D-9932-4D57-8875-0E6A9D266BC7"};
inline constexpr Attribute<uint32_t> BDA_FirstOffset{"0E211E18-E0CB-4BE3-A478-0E335961ED93"};
inline constexpr Attribute<uint32_t> BDA_SecondOffset{"03390725-E23A-47FF-9210-58811A5600B4"};
// The layout is the one described in host/SampleWriter.h. A sample with one 4-byte value takes 16
// bytes: count, key, length and value, 4 bytes each.
inline constexpr Attribute<void*> BDA_SampleDescMemory{"CD9BE1F5-DBA3-41EB-8E88-17C6904C66B4"};
inline constexpr Attribute<uint32_t> BDA_SampleDescSize{"600E4B04-B20F-430C-85E8-5A7320444EAE"};
// Samples differ in length with their records, so the size alone does not give their number;
// `ReadSampleDescriptions` takes a count beside the memory for this reason.
inline constexpr Attribute<uint32_t> BDA_SampleCount{"0A99675E-358D-47DE-840E-E85B32BA3475"};

// The stream decoder's input buffer: set to 0 after every call.
inline constexpr Attribute<uint32_t> BDA_FirstStreamResult{"84D88088-1468-405A-84CA-526BDC2D9612"};
// Being 0 after every call, neither this nor the first result can tell a failed call from a good
// one.
inline constexpr Attribute<uint32_t> BDA_SecondStreamResult{"29F5579C-49F9-44B6-8160-5A78637D70A9"};

// The codec's own parameters. None has an effect; only the first keeps a value, and only when decoding.
inline constexpr Attribute<uint32_t> CP_Option{"C4D47A33-D369-4D5B-A79C-95D13D927A82"};
// Neither this nor the two below keep what is set, so reading one back does not show whether
// setting it worked.
inline constexpr Attribute<uint32_t> CP_Opaque174C{"174C05E3-9072-45F6-974C-80ECEF815A5C"};
// Sixteen bits wide, like the next and unlike the two above, so values end at 65,535.
inline constexpr Attribute<uint16_t> CP_Opaque5DDB{"5DDB94CE-6987-43C3-A2E9-52435A0618F0"};
inline constexpr Attribute<uint16_t> CP_Opaque9D9F{"9D9F7D11-6160-4CFF-894D-BCC65DD7877D"};
