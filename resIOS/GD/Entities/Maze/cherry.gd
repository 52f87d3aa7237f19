-- A fruit cell: the fruit rule announces a fruit on it; the cell itself creates nothing.
GD =
{
	Tags = { "Fruit" },
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "BoundingBoxCptGD",
			boundingBoxStart = { -0.3, -0.3 },
			boundingBoxWidth = 0.6,
			boundingBoxHeight = 0.6,
		},
		{ __type__ = "PickableCptGD" },
		{ __type__ = "FruitCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 1,
		},
		{
			__type__ = "Skinned3DObjectCptGD",
			drawResourcePath = "assets3d/maze/cherry.drc",
			color = { 230, 30, 50 },
		},
	},
}
