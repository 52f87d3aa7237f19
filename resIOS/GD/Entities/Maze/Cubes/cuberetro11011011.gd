-- Wall decoration: the retro wall cube of the neighbour pattern 11011011, raised by the wall builder.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "CubeJellyCptGD" },
		{ __type__ = "JellyBounceCptGD" },
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/cube.drc",
		},
	},
}
